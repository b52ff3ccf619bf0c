#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core::app {

inline constexpr int kNoText = -1;

// How a column's cells are edited.
enum class CellKind {
    RowNumber,         // column 0: the fixed row number
    Text,              // free text
    DropDown,          // one of the items
    EditableDropDown,  // an item or free text
    CheckBox,          // "Y" checked, "N" cleared
};

// One column of a rule grid, declared as data.
struct ColumnSchema {
    int header = kNoText;            // text number of the header
    std::string_view design_header;  // header text when there is no number
    int hint = kNoText;              // text number of the header hint
    CellKind kind = CellKind::Text;
    std::vector<std::string> items;  // drop-down items
    std::string_view attribute;      // XML attribute; empty: not stored
    std::string_view missing;        // cell value when the attribute is missing
    bool hidden = false;             // hidden at start; hidden cells keep their values
    int width = 80;                  // pixels
};

// Two row-operation families: plain grids keep check boxes as "Y"/"N" cell texts of
// check-box columns; check-box grids have per-cell check boxes and read-only cells.
enum class GridFamily { Plain, CheckBox };

struct GridSchema {
    std::string_view name;     // the grid control's name, e.g. "ACG_LoRa_Uplink"
    std::string_view section;  // XML element holding this grid's rows; empty: the root
    std::string_view row_element = "row";
    std::vector<ColumnSchema> columns;  // column 0 is the row number
    int key_column = 2;                 // the rule list ends at the first blank key cell
    bool trim_key = true;               // whether the key is trimmed before the blank test
    int rows = 257;                     // grid rows including the header row 0
    int row_number_offset = 0;          // column 0 of grid row r shows r + offset
    GridFamily family = GridFamily::Plain;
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

// The cells of one rule grid: rows 0 (headers, unused) .. Rows()-1, columns 0 ..
// Cols()-1, addressed by the grid's own column numbers whether a column is hidden or not.
class RuleTable {
public:
    // The schema must outlive the table (schemas are static data of their editors).
    explicit RuleTable(const GridSchema& schema);
    explicit RuleTable(const GridSchema&& schema) = delete;

    const GridSchema& Schema() const { return *schema_; }
    int Rows() const { return rows_; }
    int Cols() const { return static_cast<int>(schema_->columns.size()); }

    const std::string& Cell(int col, int row) const;
    void Set_Cell(int col, int row, std::string text);
    bool Read_Only(int col, int row) const;
    void Set_Read_Only(int col, int row, bool read_only);
    bool Hidden(int col) const { return hidden_.at(static_cast<std::size_t>(col)); }
    void Set_Hidden(int col, bool hidden) { hidden_.at(static_cast<std::size_t>(col)) = hidden; }

    // Changes the number of grid rows (header included); new rows are reset.
    void Set_Rows(int rows);
    // Every data row: its row number, `enable` in column 1, everything else empty.
    void Reset(std::string_view enable = "Y");
    // Rows 1 .. n: up to, not including, the first row whose key cell is blank.
    int Rule_Count() const;
    bool Checked(int col, int row) const { return Cell(col, row) == "Y"; }

    // Row operations shared by every grid editor.
    void Delete_Row(int row, bool enable = false);
    void Insert_Row(int row, bool enable);
    void Copy_Row(int row, RowClipboard& clipboard) const;
    // Pastes the clipboard into `row`. `confirm_overwrite` is asked (text 1100) when the row
    // is used and decides whether to go on.
    template <class Confirm>
    PasteResult Paste_Row(int row, const RowClipboard& clipboard, bool copied,
                          Confirm&& confirm_overwrite);

    bool operator==(const RuleTable& other) const {
        return cells_ == other.cells_ && rows_ == other.rows_;
    }

private:
    std::size_t index(int col, int row) const;
    void clear_row(int row, bool enable, bool read_only);
    bool row_used(int row) const;
    void write_row(int row, const RowClipboard& clipboard);

    const GridSchema* schema_;
    int rows_ = 0;
    std::vector<std::string> cells_;
    std::vector<bool> read_only_;
    std::vector<bool> hidden_;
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

// The text number of a refused paste, or kNoText.
int Paste_Error_Text(PasteResult result);

}  // namespace core::app
