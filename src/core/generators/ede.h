#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generators/output.h"
#include "lang/text_table.h"

namespace core::generators {

// Build constant of the export: the maker as the file's header names it.
inline constexpr std::string_view kEdeVendorName = "Tolvex";

inline constexpr std::string_view kEdeFilter = "CSV (MS-DOS) (*.csv)|*.csv";
inline constexpr std::string_view kEdeExtension = ".csv";
inline constexpr std::string_view kBACnetSlaveFile = "BACnet_Slave_SetAccess.xml";
inline constexpr int kTextEdeOverwrite = 1105;
inline constexpr int kTextEdeNoName = 4821;
inline constexpr int kTextEdeNoDevice = 4822;

// One exported BACnet object, fields in the order of a row of the file.
struct TBACnet_EDE_Obj {
    std::string Keyname;
    std::string DevObjInstance;
    std::string ObjectName;
    std::string ObjectType;
    std::string ObjectInstance;
    std::string Description;
    std::string UnitCode;
    bool operator==(const TBACnet_EDE_Obj&) const = default;
};

// The BACnet object-type number of a rule's Data_Type (trimmed, any letter case); 0 for a text
// the table does not know.
int Ede_Object_Type(std::string_view data_type);

// What the export reads from the project's parameter file.
struct EdeParameters {
    std::string device;                             // DEV: the device instance text
    bool long_names = false;                        // 32-character object names instead of 16
    std::string device_element = "BACnet_DEV_IDE";  // the element DEV comes from
};
EdeParameters Read_Ede_Parameters(const std::filesystem::path& pargen_file);

// One rule of the BACnet slave file, with its list (0 read, 1 write) and row (from 1).
struct EdeRule {
    std::string data_type;
    std::string eng_unit;
    std::string mnemonic;
    int list = 0;
    int row = 0;
};

struct EdeRead {
    std::vector<EdeRule> rules;  // read rules, then write rules, in file order
    std::string error;           // not empty: the rule file cannot be read; nothing is written
};
// No file: no rules. A file that is not well-formed is refused, in the words of `texts`, rather
// than exported empty.
EdeRead Read_Ede_Rules(const std::filesystem::path& project_dir, const lang::TextTable& texts);

// What keeps an EDE file from describing the objects, naming the file and the rows: an empty
// device instance or object name leaves a mandatory column empty, and two objects whose names
// are alike once cut (the BACnet slave editor's rule) are one name twice in a device. Empty when
// the export can go on.
std::string Check_Ede(const EdeParameters& params, const std::vector<EdeRule>& rules,
                      const lang::TextTable& texts);

// The objects of one export; the instance counters start from 0 at every call.
std::vector<TBACnet_EDE_Obj> Ede_Objects(const EdeParameters& params,
                                         const std::vector<EdeRule>& rules);

// "hh:mm:ss DD/MM/YYYY".
std::string Ede_Timestamp(const Stamp& at);

// A field as a row of the file holds it: quoted, with each double quote doubled, when it holds a
// ";", a double quote or a line end, which would otherwise shift the later columns.
std::string Ede_Field(std::string_view field);

std::vector<std::string> Ede_Lines(std::string_view project_name, const Stamp& at,
                                   const std::vector<TBACnet_EDE_Obj>& objects);
std::string Ede_Text(std::string_view project_name, const Stamp& at,
                     const std::vector<TBACnet_EDE_Obj>& objects);

// The chosen name, with ".csv" appended unless it already ends so (in any case).
std::string Ede_File_Name(std::string_view chosen);

// The EDE step over a project folder: a name is chosen and completed with ".csv", an existing
// file is confirmed, then the project's current files are read, checked (Check_Ede) and the text
// replaces the file atomically.
GenResult Generate_Ede(const std::filesystem::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask, const Stamp& at);

}  // namespace core::generators
