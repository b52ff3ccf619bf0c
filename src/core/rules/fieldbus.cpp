#include "rules/fieldbus.h"

#include <system_error>

#include "common/number.h"
#include "common/xml.h"

namespace core::rules {

MemberRules::MemberRules(const MemberSchema& schema) : schema_(&schema) {
    tables_.reserve(schema.grids.size());
    for (const auto* grid : schema.grids) {
        tables_.emplace_back(*grid);
    }
    Reset();
}

void MemberRules::Reset() {
    for (auto& t : tables_) {
        t.Set_Rows(t.Schema().rows);
        t.Reset(schema_->reset_column_1);
    }
}

app::RuleLoadReport MemberRules::Load(const std::filesystem::path& file) {
    Reset();
    std::vector<app::RuleTable*> tables;
    for (auto& t : tables_) {
        tables.push_back(&t);
    }
    return app::Load_Rule_File(file, tables);
}

std::string MemberRules::Save(const std::filesystem::path& file) const {
    std::vector<const app::RuleTable*> tables;
    for (const auto& t : tables_) {
        tables.push_back(&t);
    }
    return app::Save_Rule_File(file, schema_->file_schema, tables);
}

void Walk_File_Rows(const std::filesystem::path& file, std::string_view section, int rows,
                    const std::function<void(int row, const Attribute& attribute)>& visit) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return;
    }
    pugi::xml_document doc;
    xml::Load(doc, file);
    const auto root = xml::Root(doc);
    const auto parent = section.empty() ? root : root.child(std::string(section).c_str());
    int row = 1;
    for (const auto element : parent.children()) {
        if (element.type() != pugi::node_element) {
            continue;
        }
        if (row >= rows) {
            break;
        }
        const Attribute attribute =
            [&element](std::string_view name) -> std::optional<std::string> {
            const auto a = element.attribute(std::string(name).c_str());
            if (!a) {
                return std::nullopt;
            }
            return std::string(a.value());
        };
        visit(row, attribute);
        ++row;
    }
}

CheckFailure FailureText::Row(int grid, int row, int column, int text,
                              std::string_view tail) const {
    return {text, texts_[prefix_] + std::to_string(row) + texts_[text] + std::string(tail), grid,
            row, column};
}

CheckFailure FailureText::Alone(int grid, int row, int column, int text,
                                std::string_view tail) const {
    return {text, texts_[text] + std::string(tail), grid, row, column};
}

int Cell_Int(const app::RuleTable& table, int column, int row) {
    return Str_To_Int_Def(table.Cell(column, row));
}

bool In_Range(const app::RuleTable& table, int column, int row, int low, int high) {
    const int v = Cell_Int(table, column, row);
    return v >= low && v <= high;
}

std::optional<CheckFailure> Check_Ranges(const app::RuleTable& table, int grid, int row,
                                         std::span<const Range> ranges, const FailureText& fail) {
    for (const auto& r : ranges) {
        if (!In_Range(table, r.column, row, r.low, r.high)) {
            return fail.Row(grid, row, r.column, r.text,
                            r.limit ? std::to_string(r.high) : std::string());
        }
    }
    return std::nullopt;
}

app::ColumnSchema Column(int header, int hint, app::CellKind kind, std::string_view attribute,
                         std::string_view missing, int width, std::vector<std::string> items) {
    app::ColumnSchema c;
    c.header = header;
    c.hint = hint;
    c.kind = kind;
    c.attribute = attribute;
    c.missing = missing;
    c.width = width;
    c.items = std::move(items);
    return c;
}

app::GridSchema Numbered_Grid(std::string_view name, std::string_view section, int rows,
                              int key_column, bool trim_key, int header, int hint,
                              const std::vector<ColumnSpec>& columns) {
    app::GridSchema g;
    g.name = name;
    g.section = section;
    g.rows = rows;
    g.key_column = key_column;
    g.trim_key = trim_key;
    g.columns.push_back(Column(header, app::kNoText, app::CellKind::RowNumber, "", "", 40));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int n = static_cast<int>(i);
        const auto& c = columns[i];
        g.columns.push_back(
            Column(header + 1 + n, hint + n, c.kind, c.attribute, c.missing, c.width, c.items));
    }
    return g;
}

std::vector<std::string> Number_Items(int count, std::string_view first) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count) + 1);
    if (!first.empty()) {
        items.emplace_back(first);
    }
    for (int i = 0; i < count; ++i) {
        items.push_back(std::to_string(i));
    }
    return items;
}

}  // namespace core::rules
