/*
 * Loads rule grids from an XML file, writes them back, and formats the messages shown after a
 * partial load or a failed save. Each table's GridSchema supplies the section element, row element
 * and per-column attribute names, so the same routines serve every grid, and loading and document
 * building read and write the same attributes. Save_Rule_File builds the whole document first and
 * passes it to Write_File_Atomic. The load report lists absent and truncated sections, which
 * callers turn into the partly-loaded warning.
 */
#include "app/rule_file.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/xml.h"

namespace core::app {

RuleLoadReport Load_Rule_File(const std::filesystem::path& file,
                              const std::vector<RuleTable*>& tables) {
    // The root is whatever the first element is called; only the sections are looked up.
    RuleLoadReport report;
    // The error_code overload keeps exists from throwing; a file that cannot be found returns a
    // report with file_found false and leaves the tables as the caller reset them.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return report;
    }
    report.file_found = true;
    pugi::xml_document doc;
    xml::Load(doc, file);
    const auto root = xml::Root(doc);
    for (RuleTable* table : tables) {
        const GridSchema& grid = table->Schema();
        // An empty section name means the rows sit directly under the root element.
        const auto section =
            grid.section.empty() ? root : root.child(std::string(grid.section).c_str());
        if (!section) {
            // An unnamed section is reported as "root"; the grid keeps its reset contents.
            report.missing_sections.emplace_back(grid.section.empty() ? "root" : grid.section);
            continue;
        }
        // Row 0 is the header, so file rows start at grid row 1. Non-element children such as
        // comments or text are skipped without using a row.
        int row = 1;
        for (const auto element : section.children()) {
            if (element.type() != pugi::node_element) {
                continue;
            }
            // With 257 grid rows, the first 256 elements fill rows 1..256; the 257th records the
            // section once as cut and every later element is dropped.
            if (row >= table->Rows()) {
                report.cut_sections.emplace_back(grid.section.empty() ? root.name() : grid.section);
                break;
            }
            // Column 0 holds the row number and is never read from the file. Columns without an
            // attribute keep their reset value.
            for (int c = 1; c < table->Cols(); ++c) {
                const auto& column = grid.columns[static_cast<std::size_t>(c)];
                if (column.attribute.empty()) {
                    continue;
                }
                const auto attr = element.attribute(std::string(column.attribute).c_str());
                table->Set_Cell(c, row, attr ? attr.value() : std::string(column.missing));
            }
            ++row;
        }
    }
    return report;
}

std::string Rule_File_Document(const RuleFileSchema& schema,
                               const std::vector<const RuleTable*>& tables) {
    pugi::xml_document doc;
    auto root = doc.append_child(std::string(schema.root).c_str());
    for (const RuleTable* table : tables) {
        const GridSchema& grid = table->Schema();
        auto section =
            grid.section.empty() ? root : root.append_child(std::string(grid.section).c_str());
        // Only rows 1..Rule_Count() are written, so rows after the first blank key cell are not
        // saved even if they hold text.
        const int rules = table->Rule_Count();
        for (int r = 1; r <= rules; ++r) {
            auto row = section.append_child(std::string(grid.row_element).c_str());
            for (int c = 1; c < table->Cols(); ++c) {
                const auto& column = grid.columns[static_cast<std::size_t>(c)];
                if (!column.attribute.empty()) {
                    row.append_attribute(std::string(column.attribute).c_str())
                        .set_value(table->Cell(c, r).c_str());
                }
            }
        }
    }
    return xml::Serialize(doc, schema.version);
}

std::string Save_Rule_File(const std::filesystem::path& file, const RuleFileSchema& schema,
                           const std::vector<const RuleTable*>& tables) {
    return Write_File_Atomic(file, Rule_File_Document(schema, tables));
}

namespace {

// Puts the file name, without its folder, at the first "%s", or appends it after a blank when the
// text has none. For example, "Cannot save %s: " with /a/b/Rules.xml gives "Cannot save Rules.xml:
// ".
std::string with_file_name(std::string text, const std::filesystem::path& file) {
    const auto at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, file.filename().string());
    } else {
        text += " " + file.filename().string();
    }
    return text;
}

}  // namespace

std::string Partly_Loaded_Message(const std::string& text_1106, const std::filesystem::path& file) {
    return with_file_name(text_1106, file);
}

std::string Save_Failure_Message(const std::string& text_1107, const std::filesystem::path& file,
                                 const std::string& reason) {
    // The reason is appended with no separator, so any punctuation before it must come from text
    // 1107.
    return with_file_name(text_1107, file) + reason;
}

}  // namespace core::app
