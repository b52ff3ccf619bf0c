#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generators/output.h"
#include "lang/text_table.h"

namespace core::generators {

// Build constants of the MIB module: the maker's organisation, contact lines and private
// enterprise number.
inline constexpr std::string_view kMibOrganization = "Tolvex Automation S.r.l.";
inline constexpr std::string_view kMibContact[] = {
    "Via delle Officine 14",
    "20900 Monza",
    "Italy",
    "support@tolvex.example",
};
inline constexpr int kMibEnterpriseNumber = 58031;

inline constexpr std::string_view kMibFilter = "Management Information Base (*.mib)|*.mib";
inline constexpr std::string_view kSnmpTrapFile = "SNMP_Trap.xml";
inline constexpr int kTextMibOverwrite = 1105;
// Refusals of descriptions that would name two objects of the module alike.
inline constexpr int kTextMibNameTwice = 4819;
inline constexpr int kTextMibFixedName = 4820;

// A list holds at most this many values.
inline constexpr std::size_t kMibMaxValues = 256;

// One value object: the rule's description and whether it is an integer (else an octet string).
struct MibValue {
    std::string description;
    bool integer = false;
    bool operator==(const MibValue&) const = default;
};

struct MibInputs {
    std::vector<MibValue> read;
    std::vector<MibValue> write;
};

struct MibRead {
    MibInputs inputs;
    std::string error;  // not empty: the rules cannot be described; nothing is written
};

// The enabled rules of SNMP_Trap.xml, in file order. No file: no values. A file that is not
// well-formed, a list with more than 256 enabled rules, a description that is not a descriptor
// (the agent editor's check, with its message) and two objects of one name are refused rather
// than described, in the words of `texts`.
MibRead Read_Mib_Inputs(const std::filesystem::path& project_dir, const lang::TextTable& texts);

// The lines of the module, without line ends.
std::vector<std::string> Mib_Lines(const MibInputs& inputs);
std::string Mib_Text(const MibInputs& inputs);

// The MIB step over a project folder: a name is chosen and used as it comes, an existing file is
// confirmed, and the text replaces the file atomically.
GenResult Generate_Mib(const std::filesystem::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask);

}  // namespace core::generators
