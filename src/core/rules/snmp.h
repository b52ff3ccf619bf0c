#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The SNMP editors: the manager's requests to SNMP agents (SNMP_Manager.xml) and the agent's
// objects that managers read, write and receive as traps (SNMP_Trap.xml, the file the MIB
// module is built from).
namespace core::rules::snmp {

inline constexpr std::string_view kManagerFile = "SNMP_Manager.xml";
inline constexpr std::string_view kAgentFile = "SNMP_Trap.xml";
inline constexpr int kManagerRows = 1025;  // 1024 rules
inline constexpr int kAgentRows = 257;     // 256 rules per list
inline constexpr int kArrayBytes = 1440;   // NByte_IN, NByte_OUT
// Characters the manager's names, OIDs and passwords may take together.
inline constexpr long long kManagerCharacters = 47104;
// Community names and descriptions are at most this long.
inline constexpr int kAgentNameLength = 15;

// Manager columns.
inline constexpr int kMgEnable = 1;
inline constexpr int kMgIP = 2;
inline constexpr int kMgVersion = 3;
inline constexpr int kMgCommunity = 4;
inline constexpr int kMgOID = 5;
inline constexpr int kMgType = 6;
inline constexpr int kMgMode = 7;
inline constexpr int kMgOnChange = 8;
inline constexpr int kMgOnCMD = 9;
inline constexpr int kMgOnTimer = 10;
inline constexpr int kMgTime = 11;
inline constexpr int kMgPosition = 12;
inline constexpr int kMgNumBytes = 13;
inline constexpr int kMgConversion = 14;
inline constexpr int kMgCancel = 15;
inline constexpr int kMgUser = 16;
inline constexpr int kMgAuthPass = 17;
inline constexpr int kMgPrivPass = 18;
inline constexpr int kMgSecurityLevel = 19;
inline constexpr int kMgAuthMode = 20;
inline constexpr int kMgPrivMode = 21;
inline constexpr int kMgMnemonic = 22;

// Agent read columns; the write grid lacks the trap columns (Rd_To_Wr maps the others).
inline constexpr int kAgN = 0;
inline constexpr int kAgEnable = 1;
inline constexpr int kAgCommunity = 2;
inline constexpr int kAgType = 3;
inline constexpr int kAgOnChange = 4;
inline constexpr int kAgOnCMD = 5;
inline constexpr int kAgOnTimer = 6;
inline constexpr int kAgTime = 7;
inline constexpr int kAgPosition = 8;
inline constexpr int kAgBit = 9;
inline constexpr int kAgNumBits = 10;
inline constexpr int kAgDescription = 11;
inline constexpr int kAgIP = 12;
inline constexpr int kAgConversion = 13;
inline constexpr int kAgMnemonic = 14;
// The write grid's column of a read column, kNoColumn for the trap-only columns.
int Rd_To_Wr(int read_column);

const GridSchema& Manager_Schema();
const GridSchema& Agent_Read_Schema();
const GridSchema& Agent_Write_Schema();

struct ManagerRules {
    ManagerRules();
    RuleTable rules;
    // The load step before the file: every rule row reset, Position items "0" .. "1439".
    void Reset();
};

struct AgentRules {
    AgentRules();
    RuleTable read;
    RuleTable write;
    int NByte_IN = kArrayBytes;
    int NByte_OUT = kArrayBytes;
    void Reset();
};

RuleLoadReport Load_Manager(ManagerRules& set, const std::filesystem::path& file);
std::string Manager_Document(const ManagerRules& set);
std::string Save_Manager(const ManagerRules& set, const std::filesystem::path& file);

// Loads and rebuilds both index columns.
RuleLoadReport Load_Agent(AgentRules& set, const std::filesystem::path& file);
std::string Agent_Document(const AgentRules& set);
std::string Save_Agent(const AgentRules& set, const std::filesystem::path& file);

// Column 0 of an agent grid: the rank of each enabled row ("Y" upper-cased) among the
// enabled rows, empty for the others. The MIB module numbers its objects the same way.
void Index_Row_Build(RuleTable& table);

// Whether a community name (check type 0) or a description (check type 1: the first
// character moreover a lower-case letter) holds only "0".."9", "A".."Z", "a".."z". An empty
// text passes.
bool Check_Error_CommName_Desc(std::string_view text, int check_type);

// The checks behind OK. Failures after the per-rule checks (a repeated request, the
// character total, a repeated description) have grid and row of the later rule.
std::optional<RuleFailure> Manager_Check(const ManagerRules& set, const lang::TextTable& texts);
std::optional<RuleFailure> Agent_Check(const AgentRules& set, const lang::TextTable& texts);

}  // namespace core::rules::snmp
