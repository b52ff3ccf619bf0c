#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/output.h"
#include "lang/text_table.h"

namespace core::generators {

// Build constants of the GSDML file: the maker as the controller's engineering tool shows it and
// the PROFINET vendor and device identifiers the device firmware reports.
inline constexpr std::string_view kGsdmlVendorName = "Tolvex";
inline constexpr std::string_view kGsdmlVendorId = "0x0B71";
inline constexpr std::string_view kGsdmlDeviceId = "0x9333";

// The GSDML schema version the file is written to: its name and its schema location say the same.
inline constexpr std::string_view kGsdmlSchemaVersion = "2.25";
// The fixed parts of the file name the GSDML naming rule asks for.
inline constexpr std::string_view kGsdmlFixedPart1 = "GSDML-V2.25-Tolvex-";
static_assert(kGsdmlFixedPart1.substr(7, 4) == kGsdmlSchemaVersion);
inline constexpr std::string_view kGsdmlFilterHead = "PROFINET XML (*.xml)|";

inline constexpr int kTextGsdmlOverwrite = 4808;
inline constexpr int kTextGsdmlBytesIn = 4825;
inline constexpr int kTextGsdmlBytesOut = 4826;
inline constexpr int kTextGsdmlNameCharacter = 4827;

// The data lengths a PROFINET IO module of the device may have (IOConfigData of the file).
inline constexpr int kGsdmlMinBytes = 1;
inline constexpr int kGsdmlMaxBytes = 1440;

// What the file takes from ParGen.xml: the data lengths and the name of station.
struct GsdmlInputs {
    int out = 1438;
    int in = 1438;
    std::string name = "SERIAL";
    bool operator==(const GsdmlInputs&) const = default;
};

// Reads PROFINET_NB_OUT, PROFINET_NB_IN and PROFINET_NAME_STA; a missing file or element, a
// length that is not a number or a blank name takes the default.
GsdmlInputs Read_Gsdml_Inputs(const std::filesystem::path& pargen_file);

// The refusal of data lengths outside 1..1440, which no controller can configure, or nothing.
std::optional<GenResult> Check_Gsdml_Inputs(const GsdmlInputs& inputs,
                                            const lang::TextTable& texts);

// The refusal of a composed name holding a character the GSDML naming rule does not allow
// (anything but the letters A-Z and a-z, digits, "_", "." and "-"), naming it, or nothing.
std::optional<GenResult> Check_Gsdml_File_Name(std::string_view name, const lang::TextTable& texts);

// The second fixed part: "-", the date as YYYYMMDD, ".xml".
std::string Gsdml_Fixed_Part2(const Stamp& date);
// The composed name: fixed part 1, the user part (with "_" put before it unless it starts so;
// nothing when it is blank), fixed part 2.
std::string Gsdml_File_Name(std::string_view user_part, const Stamp& date);

// The lines of the file, without line ends.
std::vector<std::string> Gsdml_Lines(const GsdmlInputs& inputs);
// The whole file: UTF-8 byte-order mark, then every line followed by CR LF.
std::string Gsdml_Text(const GsdmlInputs& inputs);

// The GSDML step over a project folder with the name composed by the file-name window: a name or
// lengths the checks above refuse are refused first; the dialog only chooses the folder (its
// answer's file name is ignored), an existing file is confirmed, and the text replaces the file
// atomically.
GenResult Generate_Gsdml(const std::filesystem::path& project_dir, std::string_view composed_name,
                         const lang::TextTable& texts, const GenQuestions& ask);

}  // namespace core::generators
