#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::rules {

inline constexpr int kNoText = -1;
// A grid without that column (no Enable column, no key column).
inline constexpr int kNoColumn = -1;

// How a column's cells are edited.
enum class CellKind {
    RowNumber,         // column 0: the fixed row number
    Text,              // free text
    DropDown,          // one of the items
    EditableDropDown,  // an item or free text
    CheckBox,          // "Y" checked, "N" cleared
};

class RuleTable;

// How an attribute becomes a cell on load and a cell becomes an attribute on save, for the
// columns whose file value is not the cell text (a topic saved as its index). Either may be
// left empty: the cell text is then taken or written as it stands.
struct CellCodec {
    // `attribute` is nullopt when the file row lacks the attribute.
    std::function<void(RuleTable& table, int col, int row,
                       std::optional<std::string_view> attribute)>
        load;
    std::function<std::string(const RuleTable& table, int col, int row)> save;
};

// One column of a rule grid, declared as data.
struct ColumnSchema {
    int header = kNoText;            // text number of the header
    std::string_view design_header;  // header text when there is no number
    int hint = kNoText;              // text number of the header hint
    CellKind kind = CellKind::Text;
    std::vector<std::string> items;  // drop-down items known at build time
    // Items "0" .. "number_items - 1" after `items`, made when asked: some columns offer
    // thousands, and every table is created at start-up.
    int number_items = 0;
    std::string_view attribute;  // XML attribute; empty: not stored
    std::string_view missing;    // cell value when the attribute is missing
    std::string_view reset;      // cell value after a reset (the Enable column: see Reset)
    bool hidden = false;         // hidden at start; hidden cells keep their values
    // Drop-down items compared without regard to case (the stored text is kept as it is).
    bool items_ignore_case = true;
    int width = 80;  // pixels
    // A text cell edited over several lines (pasted certificates, keys).
    bool multi_line = false;
    // Most characters the user can type into a cell (0: no limit); loaded and pasted texts
    // are kept as they are.
    int max_length = 0;
    CellCodec codec;
    // The file must carry the attribute in every row: a row without it loads with the
    // `missing` value and the load reports it.
    bool mandatory = false;
    // A password or key: the grid shows it masked, and shows its characters only while the
    // cell is edited.
    bool secret = false;
};

// One column of a member's grid, from the fields its declaration tables give.
ColumnSchema Make_Column(int header, int hint, CellKind kind, std::string_view attribute,
                         std::string_view missing, int width, std::vector<std::string> items = {});

// Two row-operation families: plain grids keep check boxes as "Y"/"N" cell texts of
// check-box columns; check-box grids have per-cell check boxes and read-only cells.
enum class GridFamily { Plain, CheckBox };

struct GridSchema;
// Runs after the columns of a loaded row were filled, for what no single column says (an
// older attribute that stands for several cells). `attribute` reads one of the row's
// attributes, nullopt when absent.
using RowLoadHook = std::function<void(
    RuleTable& table, int row,
    const std::function<std::optional<std::string_view>(std::string_view name)>& attribute)>;

struct GridSchema {
    std::string_view name;     // the grid control's name, e.g. "ACG_LoRa_Uplink"
    std::string_view section;  // XML element holding this grid's rows; empty: the root
    std::string_view row_element = "row";
    std::vector<ColumnSchema> columns;  // column 0 is the row number
    int enable_column = 1;              // kNoColumn: every rule is enabled, nothing writes "Y"
    int key_column = 2;                 // the rule list ends at the first blank key cell;
                                        // kNoColumn: every row is a rule
    bool trim_key = true;               // whether the key is trimmed before the blank test
    bool trim_enable = false;           // whether the Enable cell is trimmed before the "Y" test
    bool enable_any_case = false;       // whether "y" counts as "Y" in that test
    int rows = 257;                     // grid rows including the header row 0
    int row_number_offset = 0;          // column 0 of grid row r shows r + offset
    GridFamily family = GridFamily::Plain;
    RowLoadHook after_load_row;
};

// The process-wide row clipboard shared by every grid editor.
struct RowClipboard {
    std::vector<std::string> cells;  // one per copied data column, in column order
    std::vector<bool> check_boxes;   // check-box grids: which entries were check boxes
};

// What a paste did.
enum class PasteResult {
    Pasted,
    NotCopied,      // text 1102: no row copied in this grid
    WidthMismatch,  // text 1101: the copied row has another number of columns
    Declined,       // the user kept the used row
};

inline constexpr int kTextPasteOverwrite = 1100;
inline constexpr int kTextPasteWidth = 1101;
inline constexpr int kTextPasteNotCopied = 1102;
inline constexpr int kTextFilePartlyLoaded = 1106;
inline constexpr int kTextFileNotSaved = 1107;
inline constexpr int kTextRowsBelowBlank = 1112;
inline constexpr int kTextInsertDropsRule = 1129;

// The cells of one rule grid: rows 0 (headers, unused) .. Rows()-1, columns 0 ..
// Cols()-1, addressed by the grid's own column numbers whether a column is hidden or not.
// Besides the cells it keeps what a window sets at show time: the drop-down items of a
// column (or of a row), and for every drop-down cell the index of the item last picked.
class RuleTable {
public:
    // The schema must outlive the table (schemas are static data of their editors).
    explicit RuleTable(const GridSchema& schema);
    explicit RuleTable(const GridSchema&& schema) = delete;

    const GridSchema& Schema() const { return *schema_; }
    const ColumnSchema& Column(int col) const;
    int Rows() const { return static_cast<int>(rows_data_.size()); }
    int Cols() const { return static_cast<int>(schema_->columns.size()); }

    const std::string& Cell(int col, int row) const;
    void Set_Cell(int col, int row, std::string text);
    bool Read_Only(int col, int row) const;
    void Set_Read_Only(int col, int row, bool read_only);
    bool Hidden(int col) const { return hidden_.at(static_cast<std::size_t>(col)); }
    void Set_Hidden(int col, bool hidden) { hidden_.at(static_cast<std::size_t>(col)) = hidden; }

    // Drop-down items: the column's declared items until a window sets others.
    void Set_Items(int col, std::vector<std::string> items);
    // Items "0" .. "count - 1", made when asked (the byte positions of a window run to
    // thousands, and its rule set is reset at start-up).
    void Set_Number_Items(int col, int count);
    // Items that depend on the row; they win over the column's items.
    void Set_Row_Items(int col,
                       std::function<std::vector<std::string>(const RuleTable&, int row)> items);
    std::vector<std::string> Items(int col, int row) const;
    // Index of the column's item equal to `text` (by the column's case rule), or -1.
    int Item_Index(int col, int row, std::string_view text) const;
    // The item index the user last picked in a cell (-1: none); kept with the cell through
    // the row operations, reset with the row.
    int Picked(int col, int row) const;
    void Set_Picked(int col, int row, int index);

    // Changes the number of grid rows (header included); new rows are reset.
    void Set_Rows(int rows);
    // Every data row: its row number, `enable` in the Enable column (when the grid has one),
    // every other cell its column's reset value.
    void Reset(std::string_view enable = "Y");
    // The key column: the schema's, until a window that learns it at show time (from the
    // project's parameters) sets another.
    int Key_Column() const { return key_column_; }
    void Set_Key_Column(int col) { key_column_ = col; }
    // The header text number of a column: the schema's, until a window that words the column
    // by a variant sets another.
    int Header(int col) const;
    void Set_Header(int col, int text);
    // Rows 1 .. n: up to, not including, the first row whose key cell is blank.
    int Rule_Count() const;
    // Whether the row's key cell is blank (by the schema's trim rule); never in a grid without
    // a key column.
    bool Key_Blank(int row) const;
    // The first row after the rule list that holds typed data (a cell other than a check box
    // whose trimmed text differs from its reset value), or nullopt. Such data is neither
    // checked nor saved, so the window asks before it lets it go.
    std::optional<int> First_Row_Below_List() const;
    bool Checked(int col, int row) const { return Cell(col, row) == "Y"; }
    // Whether the row's rule takes part in checks: "Y" (trimmed) in the Enable column, or
    // always in a grid without one.
    bool Enabled(int row) const;

    // Row operations shared by every grid editor.
    void Delete_Row(int row, bool enable = false);
    // Whether the last grid row holds a rule (its key cell is filled; in a grid without a key
    // column, anything typed), which an insert would push out of the grid.
    bool Last_Row_Holds_Rule() const;
    // Moves rows row .. last-1 down and clears `row`. Refused (false, nothing moved) while the
    // last row holds a rule: the rule would be lost without a word.
    bool Insert_Row(int row, bool enable);
    void Copy_Row(int row, RowClipboard& clipboard) const;
    // Pastes the clipboard into `row`. `confirm_overwrite` is asked (text 1100) when the row
    // is used and decides whether to go on.
    template <class Confirm>
    PasteResult Paste_Row(int row, const RowClipboard& clipboard, bool copied,
                          Confirm&& confirm_overwrite);

    bool operator==(const RuleTable& other) const;

private:
    // A cell of a row that was written.
    struct CellData {
        std::string text;
        int picked = -1;
        bool read_only = false;
    };
    // A cleared row: the cells every unwritten row reads, and their read-only state.
    struct Blank {
        std::vector<std::string> cells;
        bool read_only = false;
    };
    // A grid row. Most rows of most grids are never written (every table is created at
    // start-up, hundreds of rows each), so a row holds cells of its own only once written and
    // reads its cleared row until then. Column 0, the row number, stays with the row through
    // the row operations; its text is shared by every table unless a window wrote another.
    struct Row {
        std::vector<CellData> cells;  // columns 1 ..; empty: the row reads blanks_[blank]
        std::uint32_t blank = 0;
        int number_picked = -1;
        bool number_read_only = false;
    };

    void check(int col, int row) const;
    // The row's own cells, made from its cleared row on first write.
    CellData& own(int col, int row);
    // The cleared row with `enable` in the Enable column, made on first use.
    std::uint32_t blank_with(std::string_view enable, bool read_only);
    void clear_row(int row, bool enable, bool read_only);
    void move_row(int from, int to);
    bool row_used(int row) const;
    // A cell other than a check box whose trimmed text differs from its reset value.
    bool row_typed(int row) const;
    void write_row(int row, const RowClipboard& clipboard);

    const GridSchema* schema_;
    int key_column_;
    std::vector<int> headers_;
    std::vector<Row> rows_data_;
    // Column 0 texts a window wrote in place of the row number, by row.
    std::map<int, std::string> numbers_written_;
    std::vector<bool> hidden_;
    // Items a window set; the column's declared items until then (not copied: every table
    // is created at start-up, and some columns declare hundreds of items).
    std::vector<std::optional<std::vector<std::string>>> items_;
    std::vector<int> number_items_;  // per column: Set_Number_Items' count, 0 when not set
    std::vector<std::function<std::vector<std::string>(const RuleTable&, int)>> row_items_;
    // Cleared rows: [0] disabled, [1] enabled, [2] and [3] the same read-only; then those a
    // reset with another Enable text needed. A deque: cells read from it stay where they are.
    std::deque<Blank> blanks_;
};

template <class Confirm>
PasteResult RuleTable::Paste_Row(int row, const RowClipboard& clipboard, bool copied,
                                 Confirm&& confirm_overwrite) {
    if (!copied) {
        return PasteResult::NotCopied;
    }
    if (static_cast<std::size_t>(Cols()) != clipboard.cells.size() + 1) {
        return PasteResult::WidthMismatch;
    }
    if (row_used(row) && !confirm_overwrite()) {
        return PasteResult::Declined;
    }
    write_row(row, clipboard);
    return PasteResult::Pasted;
}

// Every cell text of the table, hidden columns and rows below the rule list included, as one
// value: two tables give the same value exactly when they compare equal. A window keeps it to
// tell later whether the user changed anything.
std::string Cell_Texts(const RuleTable& table);

// The text number of a refused paste, or kNoText.
int Paste_Error_Text(PasteResult result);

// A load conversion for a column whose value, when the attribute is missing, depends on
// another cell of the row (loaded before it, as columns load in column order): `when_checked`
// while that check-box cell is "Y", else `otherwise`.
CellCodec Missing_By_Check_Box(int check_box_col, std::string when_checked, std::string otherwise);

// Items "0" .. "count - 1", optionally after a first item such as "None".
std::vector<std::string> Number_Items(int count, std::string_view first = {});

// Case-insensitive comparison of trimmed texts, as the checks compare drop-down values.
bool Same_Text(std::string_view a, std::string_view b);

}  // namespace core::rules
