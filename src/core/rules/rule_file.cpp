/*
 * Loads and saves rule tables as XML through pugixml. Each table's schema names the section
 * element that holds its rows (or none, meaning the parent itself) and its row element. Each
 * column with an attribute name maps to one attribute of every row element. Loading goes through
 * open, read_sections, Read_Rows and read_row, and collects missing sections, cut sections and
 * missing attributes into one RuleLoadReport. Saving builds a fresh document through
 * write_sections and Write_Rows, the grouped variants repeat this per group element, and the
 * message helpers fill a text's first "%s".
 */
#include "rules/rule_file.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/atomic_file.h"
#include "common/xml.h"

namespace core::rules {

namespace {

std::optional<std::string_view> attribute_of(pugi::xml_node element, std::string_view name) {
    // pugixml looks attributes up by C string, so the name is copied into a null-terminated
    // string. The returned view points into the document's memory and lives only as long as the
    // document.
    const auto attr = element.attribute(std::string(name).c_str());
    if (!attr) {
        return std::nullopt;
    }
    return std::string_view(attr.value());
}

void read_row(pugi::xml_node element, RuleTable& table, int row, RuleLoadReport& report,
              std::string_view section) {
    const GridSchema& grid = table.Schema();
    // Column 0 holds the row number and is never read from the file.
    for (int c = 1; c < table.Cols(); ++c) {
        const auto& column = table.Column(c);
        if (column.attribute.empty()) {
            continue;
        }
        const auto value = attribute_of(element, column.attribute);
        // A missing mandatory attribute is reported, but the cell is still set from the codec or
        // from the column's `missing` text.
        if (!value && column.mandatory) {
            report.missing_attributes.push_back(
                {std::string(section), row, std::string(column.attribute)});
        }
        // Columns load in ascending order. A codec that reads another cell of the same row, as
        // Missing_By_Check_Box does, sees this element's value only for a column with a lower
        // index.
        if (column.codec.load) {
            column.codec.load(table, c, row, value);
        } else {
            table.Set_Cell(c, row, std::string(value ? *value : column.missing));
        }
    }
    // The hook runs after every cell of the row is set, and it can still look up raw attributes
    // through the lookup it is given.
    if (grid.after_load_row) {
        grid.after_load_row(
            table, row, [element](std::string_view name) { return attribute_of(element, name); });
    }
}

// The sections of `tables` under `parent`.
void read_sections(pugi::xml_node parent, const std::vector<RuleTable*>& tables,
                   RuleLoadReport& report) {
    for (RuleTable* table : tables) {
        const GridSchema& grid = table->Schema();
        // An empty section name means the rows sit directly under `parent`, and the parent's
        // element name is then used in the report.
        const auto section =
            grid.section.empty() ? parent : parent.child(std::string(grid.section).c_str());
        const std::string name(grid.section.empty() ? parent.name() : grid.section);
        if (!section) {
            // The table is left as the caller reset it.
            report.missing_sections.push_back(name);
            continue;
        }
        Read_Rows(section, *table, report, name);
    }
}

void write_sections(pugi::xml_node parent, const std::vector<const RuleTable*>& tables) {
    for (const RuleTable* table : tables) {
        const GridSchema& grid = table->Schema();
        // A named section gets a new child element; a table without one writes its row elements
        // straight into `parent`.
        Write_Rows(
            grid.section.empty() ? parent : parent.append_child(std::string(grid.section).c_str()),
            *table);
    }
}

// Reads the file through the project-file contract; false unless it was read.
bool open(const std::filesystem::path& file, pugi::xml_document& doc, RuleLoadReport& report) {
    report.file = Read_Project_File(file, doc);
    report.file_found = report.file.Found();
    // Any state other than Read leaves the tables untouched.
    return report.file.state == FileState::Read;
}

}  // namespace

void Read_Rows(pugi::xml_node section, RuleTable& table, RuleLoadReport& report,
               std::string_view name, int max_rows) {
    // Row 0 is the header, so a table holds Rows() - 1 rules. Example: with Rows() = 11 and 13 row
    // elements, rows 1 to 10 are read, 3 are left out, and Leave_Out gets (name, 3, 10).
    const int limit = max_rows < 0 ? table.Rows() - 1 : std::min(max_rows, table.Rows() - 1);
    int row = 1;
    int left_out = 0;
    for (const auto element : section.children()) {
        // Text and comment nodes between rows neither fill a row nor count as one.
        if (element.type() != pugi::node_element) {
            continue;
        }
        if (row > limit) {
            ++left_out;
            continue;
        }
        read_row(element, table, row, report, name);
        ++row;
    }
    if (left_out > 0) {
        report.cut_sections.emplace_back(name);
        report.file.Leave_Out(std::string(name), left_out, limit);
    }
}

void Write_Rows(pugi::xml_node section, const RuleTable& table) {
    const GridSchema& grid = table.Schema();
    const std::string row_element(grid.row_element);
    // Only the rule list is written, so rows below the first blank key are not kept in the file.
    const int rules = table.Rule_Count();
    for (int r = 1; r <= rules; ++r) {
        auto row = section.append_child(row_element.c_str());
        for (int c = 1; c < table.Cols(); ++c) {
            const auto& column = table.Column(c);
            if (column.attribute.empty()) {
                continue;
            }
            auto attr = row.append_attribute(std::string(column.attribute).c_str());
            if (column.codec.save) {
                attr.set_value(column.codec.save(table, c, r).c_str());
            } else {
                attr.set_value(table.Cell(c, r).c_str());
            }
        }
    }
}

RuleLoadReport Load_Rule_File(const std::filesystem::path& file,
                              const std::vector<RuleTable*>& tables) {
    RuleLoadReport report;
    pugi::xml_document doc;
    if (open(file, doc, report)) {
        Read_Rule_Document(doc, tables, report);
    }
    return report;
}

RuleLoadReport Load_Rule_Text(std::string_view text, const std::vector<RuleTable*>& tables) {
    RuleLoadReport report;
    pugi::xml_document doc;
    // Unlike open, which needs the Read state, any result that is not damaged is read. file_found
    // is true because the text is already in hand.
    report.file = Read_Xml_Text(text, {}, doc);
    report.file_found = true;
    if (!report.file.Is_Damaged()) {
        Read_Rule_Document(doc, tables, report);
    }
    return report;
}

void Read_Rule_Document(const pugi::xml_document& doc, const std::vector<RuleTable*>& tables,
                        RuleLoadReport& report) {
    read_sections(xml::Root(doc), tables, report);
}

std::string Rule_File_Document(const RuleFileSchema& schema,
                               const std::vector<const RuleTable*>& tables) {
    pugi::xml_document doc;
    write_sections(doc.append_child(std::string(schema.root).c_str()), tables);
    return xml::Serialize(doc, schema.version);
}

std::string Save_Rule_File(const std::filesystem::path& file, const RuleFileSchema& schema,
                           const std::vector<const RuleTable*>& tables) {
    return Write_File_Atomic(file, Rule_File_Document(schema, tables));
}

RuleLoadReport Load_Grouped_Rule_File(const std::filesystem::path& file,
                                      std::string_view group_element,
                                      const std::vector<std::vector<RuleTable*>>& items) {
    RuleLoadReport report;
    pugi::xml_document doc;
    if (!open(file, doc, report)) {
        return report;
    }
    std::size_t i = 0;
    const std::string name(group_element);
    for (const auto group : xml::Root(doc).children(name.c_str())) {
        // Groups beyond the items are counted once and reported together. Example: with 3 items
        // and 5 groups, at the 4th group all is 5 and Leave_Out gets (name, 2, 3). With fewer
        // groups than items, the remaining items' tables stay as they are and nothing is reported.
        if (i == items.size()) {
            const auto all =
                static_cast<int>(std::distance(xml::Root(doc).children(name.c_str()).begin(),
                                               xml::Root(doc).children(name.c_str()).end()));
            report.cut_sections.emplace_back(group_element);
            report.file.Leave_Out(name, all - static_cast<int>(i), static_cast<int>(i));
            break;
        }
        read_sections(group, items[i], report);
        ++i;
    }
    return report;
}

std::string Grouped_Rule_File_Document(const RuleFileSchema& schema, std::string_view group_element,
                                       const std::vector<std::vector<const RuleTable*>>& items) {
    pugi::xml_document doc;
    auto root = doc.append_child(std::string(schema.root).c_str());
    for (const auto& tables : items) {
        // Every item gets its own group element, even when it has no tables.
        write_sections(root.append_child(std::string(group_element).c_str()), tables);
    }
    return xml::Serialize(doc, schema.version);
}

namespace {

std::string with_placeholder(std::string text, const std::string& value) {
    // Only the first "%s" is replaced; without one, the value follows after a space. Example: "A
    // %s B" with "x" gives "A x B", and "A" gives "A x".
    const auto at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, value);
    } else {
        text += " " + value;
    }
    return text;
}

}  // namespace

std::string Partly_Loaded_Message(const std::string& text_1106, const std::filesystem::path& file) {
    // Only the file name goes into the text, not its directory.
    return with_placeholder(text_1106, file.filename().string());
}

std::string Save_Failure_Message(const std::string& text_1107, const std::filesystem::path& file,
                                 const std::string& reason) {
    return with_placeholder(text_1107, file.filename().string()) + reason;
}

std::string Missing_Attributes_Message(const lang::TextTable& texts,
                                       const std::filesystem::path& file,
                                       const RuleLoadReport& report) {
    const auto& missing = report.missing_attributes;
    if (missing.empty()) {
        return {};
    }
    // A file written by hand may lack a column in every row: the first places show which.
    constexpr std::size_t kShown = 10;
    std::string text = with_placeholder(texts[kTextMissingAttributes], file.filename().string());
    // Places are joined by "; ", each as section, text 1133, row and attribute. With 12 places,
    // the first 10 are shown and then "; ...".
    for (std::size_t i = 0; i < std::min(missing.size(), kShown); ++i) {
        text += (i == 0 ? "" : "; ") + missing[i].section + " " + texts[kTextMissingAttributeRow] +
                std::to_string(missing[i].row) + ": " + missing[i].attribute;
    }
    if (missing.size() > kShown) {
        text += "; ...";
    }
    return text;
}

std::string Rows_Below_List_Question(const std::string& text_1112, const std::string& grid,
                                     int shown_row) {
    std::string question = with_placeholder(text_1112, std::to_string(shown_row));
    return grid.empty() ? question : "[" + grid + "] " + question;
}

}  // namespace core::rules
