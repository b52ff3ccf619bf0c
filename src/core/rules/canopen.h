#pragma once

#include <optional>
#include <string_view>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

// The CANopen editors: PDO mapping, SDO client requests and the converter's own SDO server
// objects. None of their grids has an Enable column: every rule of a list is checked.
namespace core::rules::canopen {

inline constexpr std::string_view kPDOFile = "PDO_CANopen.xml";
inline constexpr std::string_view kSDOClientFile = "SDO_Client_CANopen.xml";
inline constexpr std::string_view kSDOServerFile = "SDO_Server_CANopen.xml";

// Size of the input and the output array the rules address (`PROFINET_NByte_IN`/`_OUT`).
inline constexpr int kNByte = 1500;

enum PDOColumn { kPdoN, kPdoCobID, kPdoDimension, kPdoAddB1, kPdoTime = kPdoAddB1 + 8 };
// Grid 0 Receive PDO, grid 1 Transmit PDO.
const MemberSchema& PDO_Member();
std::optional<RuleFailure> Check_PDO(const MemberRules& rules, const lang::TextTable& texts);

enum SDOClientColumn { kCliN, kCliDevice, kCliIndex, kCliSubIndex, kCliNByte, kCliPollTime };
// Grid 0 SDO Read, grid 1 SDO Write (which has On Change before the addresses).
const MemberSchema& SDO_Client_Member();
std::optional<RuleFailure> Check_SDO_Client(const MemberRules& rules, const lang::TextTable& texts);

enum SDOServerColumn { kSrvN, kSrvIndex, kSrvSubIndex, kSrvNByte, kSrvAddB1 };
const MemberSchema& SDO_Server_Member();
std::optional<RuleFailure> Check_SDO_Server(const MemberRules& rules, const lang::TextTable& texts);

}  // namespace core::rules::canopen
