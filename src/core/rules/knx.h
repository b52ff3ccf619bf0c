#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The KNX rules (KNX_SetAccess.xml): telegrams between KNX individual or group addresses and
// positions of the converter's 1500-byte array.
namespace core::rules::knx {

inline constexpr std::string_view kFile = "KNX_SetAccess.xml";
inline constexpr int kRows = 1025;  // 1024 rules
inline constexpr int kArrayBytes = 1500;

inline constexpr int kEnable = 1;
inline constexpr int kSourceAdd = 2;
inline constexpr int kDestAdd = 3;
inline constexpr int kAPCI = 4;
inline constexpr int kPriority = 5;
inline constexpr int kFormat = 6;
inline constexpr int kMulFactor = 7;
inline constexpr int kExtended = 8;
inline constexpr int kReTest = 9;
inline constexpr int kOnCMD = 10;
inline constexpr int kOnChange = 11;
inline constexpr int kOnTimer = 12;
inline constexpr int kPollTime = 13;
inline constexpr int kPosition = 14;
inline constexpr int kBitMode = 15;
inline constexpr int kLength = 16;
inline constexpr int kTimeOut = 17;
inline constexpr int kMnemonic = 18;

const GridSchema& Schema();
const RuleFileSchema& File_Schema();

// The window's one rule list and what its show step sets.
struct KNXRules {
    KNXRules();
    RuleTable table;
    int Max_Num_Byte = kArrayBytes;
    // The user's decimal separator, which the Mul. Factor is written with.
    char separator = ',';

    // Every rule row reset, Max_Num_Byte 1500 and the Position items "0" .. 1499.
    void Reset(char decimal_separator);
    // The same with the user's decimal separator.
    void Reset();
};

RuleLoadReport Load_Rules(KNXRules& set, const std::filesystem::path& file);
std::string Save_Rules(const KNXRules& set, const std::filesystem::path& file);
std::optional<RuleFailure> Controllo_dati(const KNXRules& set, const lang::TextTable& texts);

// The greatest Length of a rule: bits in bit mode, bytes otherwise, more with Extended.
int Max_Length(bool bit_mode, bool extended);

}  // namespace core::rules::knx
