#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The OPC UA server editor: the variables the converter publishes from its data array
// (OPC_UA_Server.xml).
namespace core::rules::opc_ua {

inline constexpr std::string_view kServerFile = "OPC_UA_Server.xml";
inline constexpr int kServerRows = 251;  // 250 variables
// Positions run 0 .. kServerArrayBytes - 1.
inline constexpr int kServerArrayBytes = 2000;

inline constexpr int kSvN = 0;
inline constexpr int kSvEnable = 1;
inline constexpr int kSvType = 2;
inline constexpr int kSvPosition = 3;
inline constexpr int kSvLength = 4;
inline constexpr int kSvName = 5;
inline constexpr int kSvReadWrite = 6;
inline constexpr int kSvMnemonic = 7;

const GridSchema& Server_Schema();

struct ServerRules {
    ServerRules();
    RuleTable rules;
    // Every show: N, Enable checked, every other cell empty.
    void Reset();
};

RuleLoadReport Load_Server(ServerRules& set, const std::filesystem::path& file);
std::string Server_Document(const ServerRules& set);
std::string Save_Server(const ServerRules& set, const std::filesystem::path& file);

// VarSetLength: picking a Type sets the Length the type takes ("10" for the string types,
// which stays editable) and fills an empty R/W cell with "Read/Write". Other texts change
// nothing.
void VarSetLength(RuleTable& table, int row);

// Enabled variables with a Type: Position 0 .. 1999, else text 5827 with the row and 2000.
std::optional<RuleFailure> Controllo_dati(const ServerRules& set, const lang::TextTable& texts);

}  // namespace core::rules::opc_ua
