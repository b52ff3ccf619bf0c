/*
 * Builds one RuleTable per grid of a member schema, in the schema's grid order, owns them, and
 * passes them to the shared rule-file reader and writer. Construction resets every table. Load
 * resets again before reading, so a row the file lacks never keeps an earlier value.
 */
#include "rules/fieldbus.h"

namespace core::rules {

MemberRules::MemberRules(const MemberSchema& schema) : schema_(&schema) {
    // tables_ is filled only here, so the pointers Tables() hands out stay valid as long as this
    // object lives.
    tables_.reserve(schema.grids.size());
    for (const auto* grid : schema.grids) {
        tables_.emplace_back(*grid);
    }
    Reset();
}

std::vector<RuleTable*> MemberRules::Tables() {
    std::vector<RuleTable*> tables;
    for (auto& t : tables_) {
        tables.push_back(&t);
    }
    return tables;
}

void MemberRules::Reset() {
    for (auto& t : tables_) {
        t.Set_Rows(t.Schema().rows);
        // Every table goes back to the row count its schema declares, and then each rule row is
        // reset with "Y" as the reset value.
        t.Reset("Y");
    }
}

RuleLoadReport MemberRules::Load(const std::filesystem::path& file) {
    Reset();
    return Load_Rule_File(file, Tables());
}

std::string MemberRules::Save(const std::filesystem::path& file) const {
    std::vector<const RuleTable*> tables;
    for (const auto& t : tables_) {
        tables.push_back(&t);
    }
    // Save is const, so it gathers const pointers itself instead of calling Tables().
    return Save_Rule_File(file, schema_->file_schema, tables);
}

GridSchema Numbered_Grid(std::string_view name, std::string_view section, int rows, int key_column,
                         bool trim_key, int header, int hint,
                         const std::vector<ColumnSpec>& columns) {
    GridSchema g;
    g.name = name;
    g.section = section;
    g.rows = rows;
    g.key_column = key_column;
    g.trim_key = trim_key;
    g.enable_column = kNoColumn;
    // Column 0 numbers the rows, with header `header`, no hint and width 40. With header 100 and
    // hint 500, data column 0 gets header 101 and hint 500, and data column 1 gets header 102 and
    // hint 501.
    g.columns.push_back(Make_Column(header, kNoText, CellKind::RowNumber, "", "", 40));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int n = static_cast<int>(i);
        const auto& c = columns[i];
        g.columns.push_back(Make_Column(header + 1 + n, hint + n, c.kind, c.attribute, c.missing,
                                        c.width, c.items));
    }
    return g;
}

}  // namespace core::rules
