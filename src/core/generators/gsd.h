#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/output.h"
#include "lang/text_table.h"

namespace core::generators {

// Build constants of the GSD file: the maker as the master's engineering tool shows it, the
// header of the file and the PROFIBUS ident number the device firmware reports.
inline constexpr std::string_view kGsdVendorName = "Tolvex";
inline constexpr std::string_view kGsdCompany = "Tolvex Automation S.r.l.";
inline constexpr std::string_view kGsdStreet = "Via delle Officine 14";
inline constexpr std::string_view kGsdTown = "20900 Monza";
inline constexpr std::string_view kGsdProvinceCountry = "MB - Italy";
inline constexpr std::string_view kGsdPhone = "+39 039 0000000";
inline constexpr std::string_view kGsdFax = "+39 039 0000001";
inline constexpr std::string_view kGsdEmail = "support@tolvex.example";
inline constexpr std::string_view kGsdIdentNumber = "0B71";

inline constexpr std::string_view kGsdFilter = "Generic Station Description (*.gsd)|*.gsd";
inline constexpr std::string_view kGsdExtension = ".gsd";

// Text numbers of the step's messages.
inline constexpr int kTextGsdOverwrite = 1103;
inline constexpr int kTextGsdNoParameters = 1104;
inline constexpr int kTextGsdBytesIn = 901;
inline constexpr int kTextGsdBytesOut = 902;
inline constexpr int kTextGsdNoModule = 4824;

// The largest byte count a DP slave exchanges in either direction.
inline constexpr int kGsdMaxBytes = 244;
// Bytes carried by one module.
inline constexpr int kGsdModuleBytes = 64;

// The two byte counts of the PROFIBUS panel: `in` is what the master writes to the converter,
// `out` what the converter gives to the master.
struct GsdSizes {
    int in = 0;
    int out = 0;
    bool operator==(const GsdSizes&) const = default;
};

// Reads PROFINET_NB_IN and PROFINET_NB_OUT below the root of ParGen.xml; a missing element or
// a text that is not a whole number counts as 0.
GsdSizes Read_Gsd_Sizes(pugi::xml_node root);
GsdSizes Read_Gsd_Sizes(const std::filesystem::path& pargen_file);

// The text number of the first byte count outside 0..244, or of both counts 0, or nothing. Larger
// counts cannot be described by a DP slave and would make the module numbers overflow their two
// hex digits; with none at all the modular station would declare no module a master could
// configure.
std::optional<int> Check_Gsd_Sizes(const GsdSizes& sizes);

// The lines of the GSD file, without line ends. The sizes must have passed Check_Gsd_Sizes.
std::vector<std::string> Gsd_Lines(const GsdSizes& sizes);
// The whole file: every line followed by CR LF.
std::string Gsd_Text(const GsdSizes& sizes);

// The chosen name, with ".gsd" appended unless it already ends so (in any case).
std::string Gsd_File_Name(std::string_view chosen);

using GsdResult = GenResult;
using GsdQuestions = GenQuestions;

// The GSD step over a project folder: the parameter file must exist, the byte counts must fit,
// then the name is chosen, completed with ".gsd", confirmed when the file exists, and the whole
// text replaces the file atomically.
GsdResult Generate_Gsd(const std::filesystem::path& project_dir, const lang::TextTable& texts,
                       const GsdQuestions& ask);

}  // namespace core::generators
