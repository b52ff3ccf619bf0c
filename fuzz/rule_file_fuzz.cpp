// Every rule editor's file goes through one loader, and users edit and exchange these files.
// Whatever a file holds must load into grids that keep their shape, and the rules loaded must
// come back unchanged through a save and a second load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check.h"
#include "rules/rule_file.h"

namespace {

using namespace core::rules;

ColumnSchema column(CellKind kind, std::string_view attribute, std::string_view missing) {
    ColumnSchema c;
    c.kind = kind;
    c.attribute = attribute;
    c.missing = missing;
    return c;
}

GridSchema grid(std::string_view section, std::string_view row_element, int rows,
                std::vector<ColumnSchema> columns) {
    GridSchema g;
    g.name = "Fuzz_Grid";
    g.section = section;
    g.row_element = row_element;
    g.rows = rows;
    g.columns = std::move(columns);
    g.columns.insert(g.columns.begin(), column(CellKind::RowNumber, "", ""));
    return g;
}

// Small grids keep the cut of rows beyond a grid within reach of short inputs. An editor keeps
// either two grids in sections of the root or one grid straight below the root.
const GridSchema kUpGrid = [] {
    GridSchema g = grid("Up", "Rule", 9,
                        {column(CellKind::CheckBox, "En", "N"), column(CellKind::Text, "Key", ""),
                         column(CellKind::DropDown, "Kind", "A"), column(CellKind::Text, "", ""),
                         column(CellKind::Text, "Text", "-")});
    g.columns[3].items = {"A", "B"};
    g.columns[4].hidden = true;
    return g;
}();
const GridSchema kDownGrid = [] {
    GridSchema g = grid("Down", "row", 5,
                        {column(CellKind::CheckBox, "En", "Y"), column(CellKind::Text, "Key", "")});
    g.trim_key = false;
    return g;
}();
const GridSchema kRootGrid =
    grid("", "row", 17,
         {column(CellKind::CheckBox, "Enable", "Y"), column(CellKind::Text, "Name", ""),
          column(CellKind::Text, "Value", "0")});
constexpr RuleFileSchema kFile = {"Fuzz_Rules", "1.000"};

// The rule list of a grid: what a save writes.
std::vector<std::string> rules(const RuleTable& table) {
    std::vector<std::string> cells;
    for (int r = 1; r <= table.Rule_Count(); ++r) {
        for (int c = 1; c < table.Cols(); ++c) {
            if (!table.Schema().columns[static_cast<std::size_t>(c)].attribute.empty()) {
                cells.push_back(table.Cell(c, r));
            }
        }
    }
    return cells;
}

// Fresh grids for one load. Building and resetting a grid costs more than a load, so each set
// is built once and copied.
std::vector<RuleTable> fresh(const std::vector<const GridSchema*>& grids) {
    static std::vector<std::pair<const GridSchema*, RuleTable>> built;
    std::vector<RuleTable> tables;
    tables.reserve(grids.size());
    for (const GridSchema* schema : grids) {
        auto it = std::find_if(built.begin(), built.end(),
                               [schema](const auto& entry) { return entry.first == schema; });
        if (it == built.end()) {
            RuleTable table(*schema);
            table.Reset();
            it = built.insert(built.end(), {schema, std::move(table)});
        }
        tables.push_back(it->second);
    }
    return tables;
}

void load_save_load(std::string_view text, const std::vector<const GridSchema*>& grids) {
    std::vector<RuleTable> first = fresh(grids);
    std::vector<RuleTable> second = fresh(grids);
    std::vector<RuleTable*> loaded;
    std::vector<const RuleTable*> saved;
    std::vector<RuleTable*> reloaded;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        loaded.push_back(&first[i]);
        saved.push_back(&first[i]);
        reloaded.push_back(&second[i]);
    }
    const auto report = Load_Rule_Text(text, loaded);
    fuzz::Check(report.file_found);
    fuzz::Check(report.missing_sections.size() + report.cut_sections.size() <= grids.size());
    for (std::size_t i = 0; i < grids.size(); ++i) {
        fuzz::Check(first[i].Rows() == grids[i]->rows &&
                    first[i].Cols() == std::ssize(grids[i]->columns));
    }

    const auto again = Load_Rule_Text(Rule_File_Document(kFile, saved), reloaded);
    fuzz::Check(again.missing_sections.empty());
    for (std::size_t i = 0; i < grids.size(); ++i) {
        fuzz::Check(rules(second[i]) == rules(first[i]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    load_save_load(text, {&kUpGrid, &kDownGrid});
    load_save_load(text, {&kRootGrid});
    return 0;
}
