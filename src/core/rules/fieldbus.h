#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_file.h"
#include "rules/rule_table.h"

// What the field-bus rule editors (CAN, CANopen, DeviceNet, DMX, J1939, NMEA 2000) share
// beyond the rule foundation: a member declared as its file and grids, owning their tables.
namespace core::rules {

// A member: its window, its project file with root and version, and its grids in file order.
struct MemberSchema {
    std::string_view window;
    std::string_view file;
    RuleFileSchema file_schema;
    std::vector<const GridSchema*> grids;
};

// The tables of one member while its window is open, in the order of its grids.
class MemberRules {
public:
    explicit MemberRules(const MemberSchema& schema);
    explicit MemberRules(const MemberSchema&& schema) = delete;

    const MemberSchema& Schema() const { return *schema_; }
    int Grids() const { return static_cast<int>(tables_.size()); }
    RuleTable& Table(int grid) { return tables_.at(static_cast<std::size_t>(grid)); }
    const RuleTable& Table(int grid) const { return tables_.at(static_cast<std::size_t>(grid)); }
    std::vector<RuleTable*> Tables();

    // Every grid back to its rows, each rule row to its reset state.
    void Reset();
    // Loads the member's file into freshly reset tables.
    RuleLoadReport Load(const std::filesystem::path& file);
    std::string Save(const std::filesystem::path& file) const;

private:
    const MemberSchema* schema_;
    std::vector<RuleTable> tables_;
};

// A data column of a grid whose header and hint numbers run on in column order.
struct ColumnSpec {
    std::string_view attribute;
    CellKind kind = CellKind::Text;
    std::string_view missing = {};
    int width = 80;
    std::vector<std::string> items = {};
};

// A grid without an Enable column: column 0 numbers the rows; data column i (from 1) has
// header `header` + i and hint `hint` + i - 1.
GridSchema Numbered_Grid(std::string_view name, std::string_view section, int rows, int key_column,
                         bool trim_key, int header, int hint,
                         const std::vector<ColumnSpec>& columns);

}  // namespace core::rules
