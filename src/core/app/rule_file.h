#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/rule_table.h"

namespace core::app {

// The XML file of a rule editor: root element, version comment and one section per grid.
struct RuleFileSchema {
    std::string_view root;
    std::string_view version;
};

// What a load could not take over from the file.
struct RuleLoadReport {
    bool file_found = false;
    std::vector<std::string> missing_sections;  // sections the file lacks
    std::vector<std::string> cut_sections;      // sections with more rows than the grid holds

    bool Complete() const { return missing_sections.empty() && cut_sections.empty(); }
};

// Loads the file into the tables (already reset by the caller): the i-th child element of a
// grid's section goes to grid row i + 1, one cell per attribute, the column's `missing`
// value where an attribute is absent. Rows beyond the grid are left out and reported; a
// missing file leaves the tables as they are.
RuleLoadReport Load_Rule_File(const std::filesystem::path& file,
                              const std::vector<RuleTable*>& tables);

// The document: the root, then the version comment; per table its section (when named) with
// one row element per rule of the rule list, attributes in column order.
std::string Rule_File_Document(const RuleFileSchema& schema,
                               const std::vector<const RuleTable*>& tables);

// Replaces the file atomically; empty string on success, otherwise the reason.
std::string Save_Rule_File(const std::filesystem::path& file, const RuleFileSchema& schema,
                           const std::vector<const RuleTable*>& tables);

// Text 1107 with the file name, followed by the reason a save failed.
std::string Save_Failure_Message(const std::string& text_1107, const std::filesystem::path& file,
                                 const std::string& reason);

// The warning shown after a partial load: text 1106 with the file name.
std::string Partly_Loaded_Message(const std::string& text_1106, const std::filesystem::path& file);

}  // namespace core::app
