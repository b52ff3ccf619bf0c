#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/project_file.h"
#include "lang/text_table.h"
#include "rules/rule_table.h"

namespace core::rules {

// The XML file of a rule editor: root element and version comment. Each grid's schema names
// its section (or the root) and its row element.
struct RuleFileSchema {
    std::string_view root;
    std::string_view version;
};

// A row of the file without an attribute its column must have.
struct MissingAttribute {
    std::string section;
    int row;  // the grid row it loaded into
    std::string attribute;
};

// What a load could not take over from the file.
struct RuleLoadReport {
    bool file_found = false;
    // Missing, read, read in part (a line per section whose rows did not all fit), damaged.
    FileReport file;
    std::vector<std::string> missing_sections;  // sections the file lacks (nothing was lost)
    std::vector<std::string> cut_sections;      // sections with more rows than the grid holds
    std::vector<MissingAttribute> missing_attributes;  // in file order

    // Every row of the file is in the tables.
    bool Complete() const { return cut_sections.empty() && !file.Is_Damaged(); }
};

// The building blocks, for files that are not one section per grid.
// Fills table rows 1 .. from the element children of `section`, one cell per column through
// the column's codec or its `missing` value, then the grid's row hook. At most `max_rows`
// rows are read (-1: as many as the table holds); more are left out and reported under
// `name`.
void Read_Rows(pugi::xml_node section, RuleTable& table, RuleLoadReport& report,
               std::string_view name, int max_rows = -1);
// Appends one row element per rule of the table's rule list, attributes in column order.
void Write_Rows(pugi::xml_node section, const RuleTable& table);

// Loads the file into the tables (already reset by the caller): the i-th child element of a
// grid's section goes to grid row i + 1. Rows beyond the grid are left out and reported; a
// missing or damaged file leaves the tables as they are (the report says which).
RuleLoadReport Load_Rule_File(const std::filesystem::path& file,
                              const std::vector<RuleTable*>& tables);

// The same from the file's text, with any root element.
RuleLoadReport Load_Rule_Text(std::string_view text, const std::vector<RuleTable*>& tables);
// The sections of an already parsed document, read as Load_Rule_File reads them.
void Read_Rule_Document(const pugi::xml_document& doc, const std::vector<RuleTable*>& tables,
                        RuleLoadReport& report);

// The document: the root, then the version comment; per table its section (when named) with
// one row element per rule of the rule list, attributes in column order.
std::string Rule_File_Document(const RuleFileSchema& schema,
                               const std::vector<const RuleTable*>& tables);

// Replaces the file atomically; empty string on success, otherwise the reason.
std::string Save_Rule_File(const std::filesystem::path& file, const RuleFileSchema& schema,
                           const std::vector<const RuleTable*>& tables);

// Files with one group element per item under the root (one element per slave), each
// holding the sections of that item's tables. The i-th group element belongs to item i;
// groups beyond the items are left out and reported. Each item's tables read at most their
// own row count.
RuleLoadReport Load_Grouped_Rule_File(const std::filesystem::path& file,
                                      std::string_view group_element,
                                      const std::vector<std::vector<RuleTable*>>& items);
std::string Grouped_Rule_File_Document(const RuleFileSchema& schema, std::string_view group_element,
                                       const std::vector<std::vector<const RuleTable*>>& items);

// Text 1107 with the file name, followed by the reason a save failed.
std::string Save_Failure_Message(const std::string& text_1107, const std::filesystem::path& file,
                                 const std::string& reason);

// The warning shown after a partial load: text 1106 with the file name.
std::string Partly_Loaded_Message(const std::string& text_1106, const std::filesystem::path& file);

// The warning after a load that met rows without mandatory attributes: text 1132 with the file
// name, then each place ("BACnet_in_Read row 3: Eng_Unit"), the first ten of them; empty when
// there is none.
inline constexpr int kTextMissingAttributes = 1132;
inline constexpr int kTextMissingAttributeRow = 1133;
std::string Missing_Attributes_Message(const lang::TextTable& texts,
                                       const std::filesystem::path& file,
                                       const RuleLoadReport& report);

// Text 1112 with the row number as the grid's number column shows it, after the grid's name
// in brackets (none when empty): the question asked before rows below the list are let go.
std::string Rows_Below_List_Question(const std::string& text_1112, const std::string& grid,
                                     int shown_row);

}  // namespace core::rules
