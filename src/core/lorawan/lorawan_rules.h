#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

namespace core::lorawan {

inline constexpr std::string_view kRulesFile = "LoRaWAN_SetAccess.xml";

// Grid rows (header included): 256 rules with a fixed port, 223 with a port per rule.
inline constexpr int kRowsFixedPort = 257;
inline constexpr int kRowsVariablePort = 224;

// Uplink and downlink grid columns.
enum UplinkColumn {
    kUpN,
    kUpEnable,
    kUpStartByte,
    kUpNumByte,
    kUpOnChange,
    kUpOnCMD,
    kUpOnTimer,
    kUpTime,
    kUpFPort,
    kUpMnemonic
};
enum DownlinkColumn {
    kDownN,
    kDownEnable,
    kDownStartByte,
    kDownNumByte,
    kDownFPort,
    kDownMnemonic
};

const rules::GridSchema& Uplink_Schema();
const rules::GridSchema& Downlink_Schema();
const rules::RuleFileSchema& Rules_File_Schema();

// The two values the rule window takes from ParGen.xml when it opens.
struct LoRaParams {
    int MaxPayloadSize = 0;  // LoRa_Payload_Size; 0 when missing or not a number
    bool FPortFixed = true;  // false only for "VARIABLE" in any case
};
LoRaParams Read_LoRa_Params(const std::filesystem::path& pargen_file);

// The window's rules: both grids with the mode taken from the parameters.
struct LoRaWANRules {
    LoRaWANRules();
    rules::RuleTable uplink;
    rules::RuleTable downlink;
    LoRaParams params;

    // Resets both grids for the port mode: row counts, FPort columns shown or hidden.
    void Reset(const LoRaParams& p);
};

// Loads the rule file into freshly reset grids.
rules::RuleLoadReport Load_Rules(LoRaWANRules& set, const std::filesystem::path& file);
std::string Save_Rules(const LoRaWANRules& set, const std::filesystem::path& file);

// The check behind OK: enabled rules of the uplink list (grid 0), then of the downlink list
// (grid 1).
std::optional<rules::RuleFailure> Controllo_dati(const LoRaWANRules& set,
                                                 const lang::TextTable& texts);

// The payload check before a device update: every enabled uplink rule of the saved file has
// a byte count between 0 and the payload size less 2. True without a rule file.
bool Check_Config_LoraWAN(const std::filesystem::path& pargen_file,
                          const std::filesystem::path& rules_file);

}  // namespace core::lorawan
