#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The variables the converter offers as an IEC 61850 server (IEC61850_Variables.xml), each
// backed by bytes of its 1438-byte input array.
namespace core::rules::iec61850_variables {

inline constexpr std::string_view kFile = "IEC61850_Variables.xml";
inline constexpr int kRows = 51;  // 50 rules
inline constexpr int kArrayBytes = 1438;

inline constexpr int kEnable = 1;
inline constexpr int kName = 2;
inline constexpr int kType = 3;
inline constexpr int kLength = 4;
inline constexpr int kReadOnly = 5;
inline constexpr int kPosition = 6;
inline constexpr int kStartBit = 7;
inline constexpr int kConversion = 8;
inline constexpr int kMoltFactor = 9;
inline constexpr int kSwap = 10;
inline constexpr int kSwapWord = 11;
inline constexpr int kMnemonic = 12;

const GridSchema& Schema();
const RuleFileSchema& File_Schema();

struct VariableRules {
    VariableRules();
    RuleTable table;
    int NByte_IN = kArrayBytes;
    // The user's decimal separator, which the Molt. Factor is written with.
    char separator = ',';

    void Reset(char decimal_separator);
    // The same with the user's decimal separator.
    void Reset();
};

RuleLoadReport Load_Rules(VariableRules& set, const std::filesystem::path& file);
std::string Save_Rules(const VariableRules& set, const std::filesystem::path& file);
std::optional<RuleFailure> Controllo_dati(const VariableRules& set, const lang::TextTable& texts);

}  // namespace core::rules::iec61850_variables
