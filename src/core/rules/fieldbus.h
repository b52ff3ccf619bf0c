#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/rule_file.h"
#include "app/rule_table.h"
#include "lang/text_table.h"

// What the field-bus rule editors (CAN, CANopen, DeviceNet, DMX, J1939, NMEA 2000) share
// beyond the rule table and file: a member declared as its file and grids, the first failing
// cell of its check, and the range checks most of their cells need.
namespace core::rules {

// The first failing cell of a member's check.
struct CheckFailure {
    int text;             // the check's own text number
    std::string message;  // as the window shows it, row prefix included
    int grid;             // which of the member's grids
    int row;
    int column;
};

// A member: its window, its project file with root and version, and its grids in file order.
struct MemberSchema {
    std::string_view window;
    std::string_view file;
    app::RuleFileSchema file_schema;
    std::vector<const app::GridSchema*> grids;
    // Column 1 after a reset: "Y" for grids whose column 1 is the Enable cell, empty where
    // column 1 is a data cell.
    std::string_view reset_column_1;
};

// The tables of one member while its window is open, in the order of its grids.
class MemberRules {
public:
    explicit MemberRules(const MemberSchema& schema);
    explicit MemberRules(const MemberSchema&& schema) = delete;

    const MemberSchema& Schema() const { return *schema_; }
    int Grids() const { return static_cast<int>(tables_.size()); }
    app::RuleTable& Table(int grid) { return tables_.at(static_cast<std::size_t>(grid)); }
    const app::RuleTable& Table(int grid) const {
        return tables_.at(static_cast<std::size_t>(grid));
    }

    // Every rule row back to its reset state.
    void Reset();
    // Loads the member's file into freshly reset tables.
    app::RuleLoadReport Load(const std::filesystem::path& file);
    std::string Save(const std::filesystem::path& file) const;

private:
    const MemberSchema* schema_;
    std::vector<app::RuleTable> tables_;
};

// Walks the row elements of a section of a rule file (the root when `section` is empty): the
// i-th element is grid row i + 1; rows beyond `rows` are left out. `attribute` gives an
// attribute's value or nothing when it is absent. Members use it for what a column default
// cannot say: defaults that depend on another cell and older attribute names.
using Attribute = std::function<std::optional<std::string>(std::string_view name)>;
void Walk_File_Rows(const std::filesystem::path& file, std::string_view section, int rows,
                    const std::function<void(int row, const Attribute& attribute)>& visit);

// Builds the failure of one cell: the window's row prefix (or none), the row number, the
// check's text and an optional tail such as a limit.
class FailureText {
public:
    FailureText(const lang::TextTable& texts, int row_prefix)
        : texts_(texts), prefix_(row_prefix) {}

    CheckFailure Row(int grid, int row, int column, int text, std::string_view tail = {}) const;
    // A message shown alone, without the row prefix.
    CheckFailure Alone(int grid, int row, int column, int text, std::string_view tail = {}) const;
    const lang::TextTable& Texts() const { return texts_; }

private:
    const lang::TextTable& texts_;
    int prefix_;
};

// An integer cell that must lie in low..high; `limit` appends high to the message.
struct Range {
    int column;
    int low;
    int high;
    int text;
    bool limit = false;
};

int Cell_Int(const app::RuleTable& table, int column, int row);
bool In_Range(const app::RuleTable& table, int column, int row, int low, int high);
// The first range of `ranges` that the row fails, in order.
std::optional<CheckFailure> Check_Ranges(const app::RuleTable& table, int grid, int row,
                                         std::span<const Range> ranges, const FailureText& fail);

// One column of a member's grid.
app::ColumnSchema Column(int header, int hint, app::CellKind kind, std::string_view attribute,
                         std::string_view missing, int width, std::vector<std::string> items = {});

// A data column of a grid whose header and hint numbers run on in column order.
struct ColumnSpec {
    std::string_view attribute;
    app::CellKind kind = app::CellKind::Text;
    std::string_view missing = {};
    int width = 80;
    std::vector<std::string> items = {};
};

// Column 0 numbers the rows; data column i (from 1) has header `header` + i and hint
// `hint` + i - 1.
app::GridSchema Numbered_Grid(std::string_view name, std::string_view section, int rows,
                              int key_column, bool trim_key, int header, int hint,
                              const std::vector<ColumnSpec>& columns);

// Drop-down items "0" .. "count-1", optionally after a first item such as "None".
std::vector<std::string> Number_Items(int count, std::string_view first = {});

}  // namespace core::rules
