#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The MQTT topics (MQTT_Set_Topic.xml): publish rules send bytes of the input array under a
// topic, subscribe rules write a topic's payload into the output array.
namespace core::rules::mqtt {

inline constexpr std::string_view kFile = "MQTT_Set_Topic.xml";
inline constexpr int kRows = 1025;  // 1024 rules per list
inline constexpr int kArrayBytes = 1500;

// Publish grid.
inline constexpr int kPubTopic = 1;
inline constexpr int kPubRetained = 2;
inline constexpr int kPubQoS = 3;
inline constexpr int kPubDataType = 4;
inline constexpr int kPubDimension = 5;
inline constexpr int kPubPosition = 6;
inline constexpr int kPubIPAddress = 7;
inline constexpr int kPubInputTemplate = 8;
inline constexpr int kPubTemplate = 9;
inline constexpr int kPubOnChange = 10;
inline constexpr int kPubOnCMD = 11;
inline constexpr int kPubOnTimer = 12;
inline constexpr int kPubTime = 13;
inline constexpr int kPubChannel = 14;
inline constexpr int kPubSwap = 15;
inline constexpr int kPubSwapWord = 16;
inline constexpr int kPubMnemonic = 17;
// Subscribe grid.
inline constexpr int kSubTopic = 1;
inline constexpr int kSubRetained = 2;
inline constexpr int kSubQoS = 3;
inline constexpr int kSubDataType = 4;
inline constexpr int kSubDimension = 5;
inline constexpr int kSubPosition = 6;
inline constexpr int kSubIPAddress = 7;
inline constexpr int kSubPort = 8;
inline constexpr int kSubEthType = 9;
inline constexpr int kSubInputTemplate = 10;
inline constexpr int kSubTemplate = 11;
inline constexpr int kSubSwap = 12;
inline constexpr int kSubSwapWord = 13;
inline constexpr int kSubMnemonic = 14;

const GridSchema& Publish_Schema();
const GridSchema& Subscribe_Schema();
const RuleFileSchema& File_Schema();

// The window's two lists and what its show step sets.
struct MQTTRules {
    MQTTRules();
    RuleTable publish;
    RuleTable subscribe;
    int Byte_IN = kArrayBytes;
    int Byte_OUT = kArrayBytes;
    int Working_Mode = 1;

    // Every rule row emptied, the array sizes and working mode 1 with its visible columns.
    void Reset();
    // Shows the columns the working mode uses and hides the others.
    void Show_Columns(int working_mode);
};

RuleLoadReport Load_Rules(MQTTRules& set, const std::filesystem::path& file);
std::string Save_Rules(const MQTTRules& set, const std::filesystem::path& file);
// Publish list (grid 0), then subscribe list (grid 1); only visible columns are checked.
std::optional<RuleFailure> Controllo_dati(const MQTTRules& set, const lang::TextTable& texts);

// A template writes its keywords between two "$": an odd count of "$" is an error.
bool Error_In_Topic_Template(std::string_view text);

}  // namespace core::rules::mqtt
