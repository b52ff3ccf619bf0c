/*
 * Holds a grid's cells in a flat row-major vector, with a parallel read-only flag per cell and a
 * hidden flag per column, all sized from the schema's column count. The constructor copies the
 * hidden flags and sizes the grid through Set_Rows, which clears new rows with clear_row. Delete,
 * insert, copy and paste move columns 1 onward and leave column 0 showing the fixed row number.
 * The schema's family decides whether cleared check-box columns get "N" and whether a deleted
 * row's freed slot becomes read-only. Rule_Count defines the rule list the file writer saves.
 */
#include "app/rule_table.h"

#include <stdexcept>

#include "common/number.h"

namespace core::app {

RuleTable::RuleTable(const GridSchema& schema) : schema_(&schema) {
    for (const auto& c : schema.columns) {
        hidden_.push_back(c.hidden);
    }
    Set_Rows(schema.rows);
}

// Every cell access goes through here and throws std::out_of_range outside the grid. Cell (col,
// row) sits at row * Cols() + col; with 5 columns, cell (2, 3) is at index 17.
std::size_t RuleTable::index(int col, int row) const {
    if (col < 0 || col >= Cols() || row < 0 || row >= rows_) {
        throw std::out_of_range("cell outside the grid");
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(Cols()) +
           static_cast<std::size_t>(col);
}

const std::string& RuleTable::Cell(int col, int row) const {
    return cells_[index(col, row)];
}

void RuleTable::Set_Cell(int col, int row, std::string text) {
    cells_[index(col, row)] = std::move(text);
}

bool RuleTable::Read_Only(int col, int row) const {
    return read_only_[index(col, row)];
}

void RuleTable::Set_Read_Only(int col, int row, bool read_only) {
    read_only_[index(col, row)] = read_only;
}

// At least one row, the header, always exists. Because the column count is fixed, resizing adds or
// drops whole rows at the end. Only rows from max(old, 1) up are cleared: the constructor goes
// from 0 to 257 rows and clears rows 1..256, while row 0 keeps empty strings.
void RuleTable::Set_Rows(int rows) {
    const int old = rows_;
    rows_ = std::max(rows, 1);
    cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(Cols()));
    read_only_.resize(cells_.size(), false);
    for (int r = std::max(old, 1); r < rows_; ++r) {
        clear_row(r, true, false);
    }
}

// Column 0 gets row + row_number_offset, so row 5 with offset 0 shows "5". Column 1 gets "Y" when
// enabled, otherwise "N" for a check-box column of a check-box grid, otherwise empty. Other
// check-box columns of check-box grids get "N" and the rest are emptied. Every column, column 0
// included, takes the read-only flag.
void RuleTable::clear_row(int row, bool enable, bool read_only) {
    for (int c = 0; c < Cols(); ++c) {
        const auto kind = schema_->columns[static_cast<std::size_t>(c)].kind;
        std::string value;
        if (c == 0) {
            value = std::to_string(row + schema_->row_number_offset);
        } else if (c == 1) {
            value = enable ? "Y"
                           : (kind == CellKind::CheckBox && schema_->family == GridFamily::CheckBox
                                  ? "N"
                                  : "");
        } else if (kind == CellKind::CheckBox && schema_->family == GridFamily::CheckBox) {
            value = "N";
        }
        Set_Cell(c, row, std::move(value));
        Set_Read_Only(c, row, read_only);
    }
}

// Clears with enable false, then overwrites column 1 with `enable`, so a check-box grid's "N"
// there is replaced too. Row 0 is not touched.
void RuleTable::Reset(std::string_view enable) {
    for (int r = 1; r < rows_; ++r) {
        clear_row(r, false, false);
        Set_Cell(1, r, std::string(enable));
    }
}

// Counting stops at the first blank key, so rules after a gap are not counted. With trim_key, a
// key of only blanks counts as blank.
int RuleTable::Rule_Count() const {
    int n = 0;
    for (int r = 1; r < rows_; ++r) {
        const std::string& key = Cell(schema_->key_column, r);
        const bool blank = schema_->trim_key ? Trim(key).empty() : key.empty();
        if (blank) {
            break;
        }
        ++n;
    }
    return n;
}

// Rows out of 1..Rows()-1 are ignored. With 257 rows, deleting row 10 moves rows 11..256 up to
// 10..255, with their read-only flags, and clears row 256. In check-box grids the cleared row
// becomes read-only and takes `enable`; in plain grids it is cleared unchecked and editable.
void RuleTable::Delete_Row(int row, bool enable) {
    const int last = rows_ - 1;
    if (row < 1 || row > last) {
        return;
    }
    for (int r = row; r < last; ++r) {
        for (int c = 1; c < Cols(); ++c) {
            Set_Cell(c, r, Cell(c, r + 1));
            Set_Read_Only(c, r, Read_Only(c, r + 1));
        }
    }
    const bool check_family = schema_->family == GridFamily::CheckBox;
    clear_row(last, check_family && enable, check_family);
}

// Rows row..last-1 move down one, so the last row's content is dropped. The opened row is cleared
// editable, and column 0 keeps each row's own number.
void RuleTable::Insert_Row(int row, bool enable) {
    const int last = rows_ - 1;
    if (row < 1 || row > last) {
        return;
    }
    for (int r = last; r > row; --r) {
        for (int c = 1; c < Cols(); ++c) {
            Set_Cell(c, r, Cell(c, r - 1));
            Set_Read_Only(c, r, Read_Only(c, r - 1));
        }
    }
    clear_row(row, enable, false);
}

// Replaces any earlier clipboard content. check_boxes is filled only for check-box grids and stays
// empty after copying from a plain grid. Read-only flags are not copied.
void RuleTable::Copy_Row(int row, RowClipboard& clipboard) const {
    clipboard.cells.clear();
    clipboard.check_boxes.clear();
    for (int c = 1; c < Cols(); ++c) {
        clipboard.cells.push_back(Cell(c, row));
        if (schema_->family == GridFamily::CheckBox) {
            clipboard.check_boxes.push_back(schema_->columns[static_cast<std::size_t>(c)].kind ==
                                            CellKind::CheckBox);
        }
    }
}

// Check-box columns never make a row used. Plain grids ignore cells of only blanks, while
// check-box grids count any text.
bool RuleTable::row_used(int row) const {
    for (int c = 1; c < Cols(); ++c) {
        if (schema_->columns[static_cast<std::size_t>(c)].kind == CellKind::CheckBox) {
            continue;
        }
        const std::string& text = Cell(c, row);
        if (schema_->family == GridFamily::Plain ? !Trim(text).empty() : !text.empty()) {
            return true;
        }
    }
    return false;
}

// Entry i goes to column i + 1. In check-box grids a check-box column becomes "Y" only when the
// copied entry was also a check box holding "Y". A "Y" copied from a plain grid has no check_boxes
// entry and therefore pastes as "N". Read-only flags are left unchanged.
void RuleTable::write_row(int row, const RowClipboard& clipboard) {
    for (std::size_t i = 0; i < clipboard.cells.size(); ++i) {
        const int c = static_cast<int>(i) + 1;
        std::string value = clipboard.cells[i];
        const bool was_check = i < clipboard.check_boxes.size() && clipboard.check_boxes[i];
        if (schema_->family == GridFamily::CheckBox &&
            schema_->columns[static_cast<std::size_t>(c)].kind == CellKind::CheckBox) {
            value = was_check && value == "Y" ? "Y" : "N";
        }
        Set_Cell(c, row, std::move(value));
    }
}

// Pasted and Declined need no message. The final return covers values outside the enumerators.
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

}  // namespace core::app
