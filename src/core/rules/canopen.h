#pragma once

#include <optional>
#include <string_view>
#include <vector>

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

// An object of the SDO server as the object dictionary sees it: its list (0 read, 1 write), its
// row (from 1) and its address.
struct SdoServerObject {
    int list = 0;
    int row = 0;
    int index = 0;
    int sub = 0;
};
// What makes a set of objects impossible to describe in one object dictionary, which the EDS
// generator refuses as the editor does: an index outside 0x2000..0x5FFF, a sub-index outside
// 0..254 (the highest a record may have), one index and sub-index twice (in either list), and data
// at sub-index 0 of an index that has other sub-indexes (there sub-index 0 holds the highest
// sub-index). The failure has the editor's row prefix and names both rows of a pair.
std::optional<RuleFailure> Check_SDO_Server_Objects(const std::vector<SdoServerObject>& objects,
                                                    const lang::TextTable& texts);

}  // namespace core::rules::canopen
