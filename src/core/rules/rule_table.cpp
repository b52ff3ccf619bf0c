/*
 * Keeps a grid of text cells in which row 0 is the header and column 0 the row number, and stores
 * rows sparsely. A row either points at one of the shared blank templates in `blanks_` or, once a
 * cell differs from that template, owns a copy of its cells made by `own`. clear_row points a row
 * back at a blank, and move_row moves row storage during inserts and deletes. Row numbers come
 * from the index plus the schema's offset unless written over. The rule list runs from row 1 up to
 * the first blank key; Rule_Count, First_Row_Below_List, Insert_Row and Run_Checks build on it,
 * while item lists and headers are kept per column.
 */
#include "rules/rule_table.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "common/number.h"

namespace core::rules {

namespace {

// The text of row number n (n >= 0), one copy for every table: tables are made by the dozen at
// start-up with hundreds of rows each. A deque keeps the texts where they are as it grows.
const std::string& number_text(int n) {
    // The deque and its lock are shared by all tables. A returned reference stays usable after the
    // lock is released because texts are only ever appended.
    static std::mutex mutex;
    static std::deque<std::string> texts;
    const std::scoped_lock lock(mutex);
    while (texts.size() <= static_cast<std::size_t>(n)) {
        texts.push_back(std::to_string(texts.size()));
    }
    return texts[static_cast<std::size_t>(n)];
}

// It is returned by reference for the header row and for negative numbers, so it must outlive
// every call.
const std::string kNoNumber;

}  // namespace

// Headers are copied from the schema so that Set_Header changes one table only.
RuleTable::RuleTable(const GridSchema& schema) : schema_(&schema), key_column_(schema.key_column) {
    for (const auto& c : schema.columns) {
        hidden_.push_back(c.hidden);
        headers_.push_back(c.header);
    }
    items_.resize(schema.columns.size());
    number_items_.resize(schema.columns.size(), 0);
    row_items_.resize(schema.columns.size());
    const bool check_family = schema.family == GridFamily::CheckBox;
    // Four blanks are built with read_only in the outer loop and enable in the inner one, so blank
    // index = enable + 2 * read_only: 0 plain, 1 enabled, 2 read-only, 3 read-only and enabled.
    // clear_row and blank_with rely on that order.
    for (const bool read_only : {false, true}) {
        for (const bool enable : {false, true}) {
            Blank blank;
            blank.read_only = read_only;
            for (int c = 0; c < Cols(); ++c) {
                const auto& column = schema.columns[static_cast<std::size_t>(c)];
                const bool check = column.kind == CellKind::CheckBox;
                if (c == 0) {
                    blank.cells.emplace_back();  // the row number: kept by the row
                } else if (c == schema.enable_column) {
                    // A disabled enable cell reads "N" only where the column is a check box in a
                    // CheckBox-family grid; otherwise it is empty.
                    blank.cells.emplace_back(enable ? "Y" : (check && check_family ? "N" : ""));
                } else if (check && check_family) {
                    blank.cells.emplace_back("N");
                } else {
                    blank.cells.emplace_back(column.reset);
                }
            }
            blanks_.push_back(std::move(blank));
        }
    }
    // Set_Rows clears every new row to blank 1, so rows start enabled and writable.
    Set_Rows(schema.rows);
}

const ColumnSchema& RuleTable::Column(int col) const {
    return schema_->columns.at(static_cast<std::size_t>(col));
}

void RuleTable::check(int col, int row) const {
    if (col < 0 || col >= Cols() || row < 0 || row >= Rows()) {
        throw std::out_of_range("cell outside the grid");
    }
}

// Copy-on-write: the first write to a shared row copies the blank's cells from column 1 on, each
// unpicked and with the blank's read-only flag. Cells are stored without column 0, hence col - 1;
// every caller handles column 0 before calling here.
RuleTable::CellData& RuleTable::own(int col, int row) {
    auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (r.cells.empty()) {
        const Blank& blank = blanks_[r.blank];
        r.cells.reserve(blank.cells.size() - 1);
        for (auto c = blank.cells.begin() + 1; c != blank.cells.end(); ++c) {
            r.cells.push_back({*c, -1, blank.read_only});
        }
    }
    return r.cells[static_cast<std::size_t>(col - 1)];
}

const std::string& RuleTable::Cell(int col, int row) const {
    check(col, row);
    const auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        // The empty check skips a map lookup on the usual path, where no number was written.
        if (!numbers_written_.empty()) {
            if (const auto written = numbers_written_.find(row);
                written != numbers_written_.end()) {
                return written->second;
            }
        }
        // Example: an offset of -1 makes row 1 read "0". A row whose number would be negative
        // reads empty, like the header.
        const int number = row + schema_->row_number_offset;
        return row == 0 || number < 0 ? kNoNumber : number_text(number);
    }
    return r.cells.empty() ? blanks_[r.blank].cells[static_cast<std::size_t>(col)]
                           : r.cells[static_cast<std::size_t>(col - 1)].text;
}

void RuleTable::Set_Cell(int col, int row, std::string text) {
    check(col, row);
    auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        numbers_written_[row] = std::move(text);
    } else if (!r.cells.empty() || text != blanks_[r.blank].cells[static_cast<std::size_t>(col)]) {
        own(col, row).text = std::move(text);
    }
}

bool RuleTable::Read_Only(int col, int row) const {
    check(col, row);
    const auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        return r.number_read_only;
    }
    return r.cells.empty() ? blanks_[r.blank].read_only
                           : r.cells[static_cast<std::size_t>(col - 1)].read_only;
}

void RuleTable::Set_Read_Only(int col, int row, bool read_only) {
    check(col, row);
    auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        r.number_read_only = read_only;
    } else if (!r.cells.empty() || read_only != blanks_[r.blank].read_only) {
        own(col, row).read_only = read_only;
    }
}

void RuleTable::Set_Items(int col, std::vector<std::string> items) {
    items_.at(static_cast<std::size_t>(col)) = std::move(items);
    // A set list overrides both the schema's items and its number items, so the number count
    // starts at 0.
    number_items_[static_cast<std::size_t>(col)] = 0;
}

void RuleTable::Set_Number_Items(int col, int count) {
    // The set list is empty but present, so only the numbers 0 to count - 1 are offered and not
    // the schema's items; a negative count gives none.
    items_.at(static_cast<std::size_t>(col)) = std::vector<std::string>{};
    number_items_[static_cast<std::size_t>(col)] = std::max(count, 0);
}

void RuleTable::Set_Row_Items(
    int col, std::function<std::vector<std::string>(const RuleTable&, int row)> items) {
    row_items_.at(static_cast<std::size_t>(col)) = std::move(items);
}

std::vector<std::string> RuleTable::Items(int col, int row) const {
    const auto& per_row = row_items_.at(static_cast<std::size_t>(col));
    // A per-row function wins over every list. Otherwise the items come from the set list or the
    // schema, then the numbers: items {"None"} with 3 numbers give {"None", "0", "1", "2"}.
    if (per_row) {
        return per_row(*this, row);
    }
    const auto& set = items_.at(static_cast<std::size_t>(col));
    const auto& column = Column(col);
    std::vector<std::string> items = set ? *set : column.items;
    const int numbers = set ? number_items_[static_cast<std::size_t>(col)] : column.number_items;
    items.reserve(items.size() + static_cast<std::size_t>(numbers));
    for (int i = 0; i < numbers; ++i) {
        items.push_back(std::to_string(i));
    }
    return items;
}

int RuleTable::Item_Index(int col, int row, std::string_view text) const {
    // The list is rebuilt on every call and searched linearly; the result is -1 when nothing
    // matches.
    const auto items = Items(col, row);
    const bool ignore_case = Column(col).items_ignore_case;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ignore_case ? Same_Text(items[i], text) : items[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int RuleTable::Picked(int col, int row) const {
    check(col, row);
    const auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        return r.number_picked;
    }
    // A shared row reads -1, because Set_Picked with -1 never makes a copy and own starts each
    // copy at -1.
    return r.cells.empty() ? -1 : r.cells[static_cast<std::size_t>(col - 1)].picked;
}

void RuleTable::Set_Picked(int col, int row, int index_of_item) {
    check(col, row);
    auto& r = rows_data_[static_cast<std::size_t>(row)];
    if (col == 0) {
        r.number_picked = index_of_item;
    } else if (!r.cells.empty() || index_of_item != -1) {
        own(col, row).picked = index_of_item;
    }
}

void RuleTable::Set_Rows(int rows) {
    const int old = Rows();
    // At least the header row is kept. Only rows added here are cleared to blank 1; existing rows
    // keep their content, and shrinking drops rows from the end.
    rows_data_.resize(static_cast<std::size_t>(std::max(rows, 1)));
    for (int r = std::max(old, 1); r < Rows(); ++r) {
        clear_row(r, true, false);
    }
}

std::uint32_t RuleTable::blank_with(std::string_view enable, bool read_only) {
    const int col = schema_->enable_column;
    const std::uint32_t plain = read_only ? 2 : 0;
    if (col == kNoColumn || Cols() == 0) {
        return plain;
    }
    const auto at = static_cast<std::size_t>(col);
    // A match needs the same read-only flag, `enable` in the enable column, and the plain blank's
    // text in every other column. Example: Reset("Y") finds blank 1. An Enable text that no blank
    // has yet, such as "N" in a grid outside the CheckBox family, appends a copy of blank 0
    // holding "N", which the next such Reset reuses. Blanks are never removed.
    for (std::uint32_t b = 0; b < blanks_.size(); ++b) {
        if (blanks_[b].read_only == read_only && blanks_[b].cells[at] == enable &&
            std::equal(blanks_[b].cells.begin(), blanks_[b].cells.begin() + col,
                       blanks_[plain].cells.begin()) &&
            std::equal(blanks_[b].cells.begin() + col + 1, blanks_[b].cells.end(),
                       blanks_[plain].cells.begin() + col + 1)) {
            return b;
        }
    }
    Blank blank = blanks_[plain];
    blank.cells[at].assign(enable);
    blanks_.push_back(std::move(blank));
    return static_cast<std::uint32_t>(blanks_.size() - 1);
}

void RuleTable::clear_row(int row, bool enable, bool read_only) {
    auto& r = rows_data_[static_cast<std::size_t>(row)];
    r.cells = {};  // gives the memory back too
    // The index follows the order in which the constructor built the blanks.
    r.blank = (enable ? 1U : 0U) + (read_only ? 2U : 0U);
    if (!numbers_written_.empty()) {
        // A written row number belongs to the old content and is dropped with it.
        numbers_written_.erase(row);
    }
    r.number_picked = -1;
    r.number_read_only = read_only;
}

void RuleTable::Reset(std::string_view enable) {
    const std::uint32_t blank = blank_with(enable, false);
    for (int r = 1; r < Rows(); ++r) {
        clear_row(r, false, false);
        rows_data_[static_cast<std::size_t>(r)].blank = blank;
    }
}

int RuleTable::Header(int col) const {
    return headers_.at(static_cast<std::size_t>(col));
}

void RuleTable::Set_Header(int col, int text) {
    headers_.at(static_cast<std::size_t>(col)) = text;
}

int RuleTable::Rule_Count() const {
    if (key_column_ == kNoColumn) {
        return Rows() - 1;
    }
    int n = 0;
    // Counting stops at the first blank key even when rules follow it. Example: keys "a", "b", "",
    // "c" give 2.
    for (int r = 1; r < Rows() && !Key_Blank(r); ++r) {
        ++n;
    }
    return n;
}

bool RuleTable::Key_Blank(int row) const {
    if (key_column_ == kNoColumn) {
        return false;
    }
    const std::string& key = Cell(key_column_, row);
    return schema_->trim_key ? Trim(key).empty() : key.empty();
}

bool RuleTable::row_typed(int row) const {
    for (int c = 1; c < Cols(); ++c) {
        const auto& column = Column(c);
        // Check-box columns are ignored, and texts are compared trimmed, so whitespace alone does
        // not count as typed.
        if (column.kind != CellKind::CheckBox && Trim(Cell(c, row)) != Trim(column.reset)) {
            return true;
        }
    }
    return false;
}

std::optional<int> RuleTable::First_Row_Below_List() const {
    const auto typed = [this](int r) { return row_typed(r); };
    // Rows never written read one of a few cleared rows: each of those is looked at once.
    std::vector<signed char> blank_typed(blanks_.size(), -1);
    // end is the first row after the list, the one whose key is blank. Scanning starts below it,
    // and any typed row there returns end itself, not the typed row. Example: with 5 rules and row
    // 40 typed, the result is 6.
    const int end = Rule_Count() + 1;
    for (int r = end + 1; r < Rows(); ++r) {
        const Row& row = rows_data_[static_cast<std::size_t>(r)];
        bool found = false;
        if (row.cells.empty()) {
            // A shared row reads only its blank's cells, so one answer per blank holds for every
            // row that shares it.
            auto& known = blank_typed[row.blank];
            if (known < 0) {
                known = typed(r) ? 1 : 0;
            }
            found = known == 1;
        } else {
            found = typed(r);
        }
        if (found) {
            return end;
        }
    }
    return std::nullopt;
}

bool RuleTable::Enabled(int row) const {
    if (schema_->enable_column == kNoColumn) {
        return true;
    }
    const std::string& cell = Cell(schema_->enable_column, row);
    const std::string_view value = schema_->trim_enable ? Trim(cell) : std::string_view(cell);
    // With trim_enable, " Y " counts; a lower-case "y" counts only with enable_any_case.
    return value == "Y" || (schema_->enable_any_case && value == "y");
}

void RuleTable::move_row(int from, int to) {
    auto& source = rows_data_[static_cast<std::size_t>(from)];
    auto& target = rows_data_[static_cast<std::size_t>(to)];
    // Only the cells and the blank move. The row-number state (written text, picked index,
    // read-only flag) stays with the position.
    target.cells = std::move(source.cells);
    target.blank = source.blank;
    source.cells = {};
}

void RuleTable::Delete_Row(int row, bool enable) {
    const int last = Rows() - 1;
    if (row < 1 || row > last) {
        return;
    }
    for (int r = row; r < last; ++r) {
        move_row(r + 1, r);
    }
    const bool check_family = schema_->family == GridFamily::CheckBox;
    // In a CheckBox-family grid, the freed last row is read-only and is enabled when `enable` is
    // set; other grids get a plain writable row.
    clear_row(last, check_family && enable, check_family);
}

bool RuleTable::Last_Row_Holds_Rule() const {
    const int last = Rows() - 1;
    if (last < 1) {
        return false;
    }
    // Without a key column, any typed cell counts as a rule.
    return key_column_ == kNoColumn ? row_typed(last) : !Key_Blank(last);
}

bool RuleTable::Insert_Row(int row, bool enable) {
    const int last = Rows() - 1;
    // The insert is refused when the last row holds a rule, since the shift would push that rule
    // out of the grid. Otherwise the last row's content is overwritten.
    if (row < 1 || row > last || Last_Row_Holds_Rule()) {
        return false;
    }
    for (int r = last; r > row; --r) {
        move_row(r - 1, r);
    }
    clear_row(row, enable, false);
    return true;
}

void RuleTable::Copy_Row(int row, RowClipboard& clipboard) const {
    clipboard.cells.clear();
    clipboard.check_boxes.clear();
    for (int c = 1; c < Cols(); ++c) {
        clipboard.cells.push_back(Cell(c, row));
        if (schema_->family == GridFamily::CheckBox) {
            // check_boxes is filled only in a CheckBox-family grid and stays empty otherwise.
            clipboard.check_boxes.push_back(Column(c).kind == CellKind::CheckBox);
        }
    }
}

bool RuleTable::row_used(int row) const {
    for (int c = 1; c < Cols(); ++c) {
        if (Column(c).kind == CellKind::CheckBox) {
            continue;
        }
        const std::string& text = Cell(c, row);
        if (schema_->family == GridFamily::Plain ? !Trim(text).empty() : !text.empty()) {
            return true;
        }
    }
    return false;
}

void RuleTable::write_row(int row, const RowClipboard& clipboard) {
    for (std::size_t i = 0; i < clipboard.cells.size(); ++i) {
        const int c = static_cast<int>(i) + 1;
        std::string value = clipboard.cells[i];
        // Indexes past check_boxes, as with a clipboard from a grid of another family, count as
        // not a check box.
        const bool was_check = i < clipboard.check_boxes.size() && clipboard.check_boxes[i];
        if (schema_->family == GridFamily::CheckBox && Column(c).kind == CellKind::CheckBox) {
            // A check-box cell gets "Y" only when the copied cell was a "Y" check box too; text
            // from any other kind of column becomes "N".
            value = was_check && value == "Y" ? "Y" : "N";
        }
        // A clipboard with more cells than the grid has columns makes Set_Cell throw out_of_range.
        Set_Cell(c, row, std::move(value));
        Set_Picked(c, row, -1);
    }
}

bool RuleTable::operator==(const RuleTable& other) const {
    // Only texts are compared, row numbers included; read-only flags, picked items and item lists
    // are not compared.
    if (Rows() != other.Rows() || Cols() != other.Cols()) {
        return false;
    }
    for (int r = 0; r < Rows(); ++r) {
        for (int c = 0; c < Cols(); ++c) {
            if (Cell(c, r) != other.Cell(c, r)) {
                return false;
            }
        }
    }
    return true;
}

std::string Cell_Texts(const RuleTable& table) {
    std::string texts;
    for (int r = 0; r < table.Rows(); ++r) {
        for (int c = 0; c < table.Cols(); ++c) {
            const std::string& cell = table.Cell(c, r);
            // Each text after its length: no text can pass for two.
            texts += std::to_string(cell.size());
            texts += ':';
            texts += cell;
        }
    }
    return texts;
}

int Paste_Error_Text(PasteResult result) {
    switch (result) {
        case PasteResult::NotCopied:
            return kTextPasteNotCopied;
        case PasteResult::WidthMismatch:
            return kTextPasteWidth;
        case PasteResult::Pasted:
        case PasteResult::Declined:
            return kNoText;
    }
    return kNoText;
}

ColumnSchema Make_Column(int header, int hint, CellKind kind, std::string_view attribute,
                         std::string_view missing, int width, std::vector<std::string> items) {
    ColumnSchema c;
    c.header = header;
    c.hint = hint;
    c.kind = kind;
    c.attribute = attribute;
    c.missing = missing;
    c.width = width;
    c.items = std::move(items);
    return c;
}

CellCodec Missing_By_Check_Box(int check_box_col, std::string when_checked, std::string otherwise) {
    CellCodec codec;
    codec.load = [check_box_col, when_checked = std::move(when_checked),
                  otherwise = std::move(otherwise)](RuleTable& t, int col, int row,
                                                    std::optional<std::string_view> attribute) {
        // A present attribute wins, even when it is empty; only a missing one is derived from the
        // check box in the same row.
        if (attribute) {
            t.Set_Cell(col, row, std::string(*attribute));
        } else {
            t.Set_Cell(col, row, t.Checked(check_box_col, row) ? when_checked : otherwise);
        }
    };
    return codec;
}

std::vector<std::string> Number_Items(int count, std::string_view first) {
    std::vector<std::string> items;
    // One extra slot is kept for `first`. Example: count 3 with "None" gives {"None", "0", "1",
    // "2"}, and a negative count gives only `first`.
    items.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
    if (!first.empty()) {
        items.emplace_back(first);
    }
    for (int i = 0; i < count; ++i) {
        items.push_back(std::to_string(i));
    }
    return items;
}

bool Same_Text(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    // The cast to unsigned char keeps toupper defined for bytes above 127, and the four-iterator
    // std::equal returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace core::rules
