#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The S7comm rules (S7_Protocol.xml): each reads or writes one item of a Siemens PLC and
// places it in the converter's 1500-byte input or output array.
namespace core::rules::s7 {

inline constexpr std::string_view kFile = "S7_Protocol.xml";
inline constexpr int kRows = 513;  // 512 rules per list
inline constexpr int kArrayBytes = 1500;
// The converter holds at most this many PLC connections.
inline constexpr int kMaxConnections = 10;

// Columns shared by both lists.
inline constexpr int kEnable = 1;
inline constexpr int kPLCAddress = 2;
inline constexpr int kPLCPort = 3;
inline constexpr int kPLCType = 4;
inline constexpr int kRack = 5;
inline constexpr int kSlot = 6;
inline constexpr int kDataType = 7;
inline constexpr int kDataIdentifier = 8;
inline constexpr int kDBNumber = 9;
inline constexpr int kPLCArea = 10;
inline constexpr int kPLCAdd = 11;
inline constexpr int kPLCBit = 12;
inline constexpr int kPollTime = 13;
// Write list only.
inline constexpr int kWrOnChange = 14;
inline constexpr int kWrOnCMD = 15;
// The columns after Poll Time sit two further right in the write list.
inline constexpr int kRdPosition = 14;
inline constexpr int kRdBit = 15;
inline constexpr int kRdSwap = 16;
inline constexpr int kRdSwapWord = 17;
inline constexpr int kRdMnemonic = 18;
inline constexpr int kWrPosition = 16;
inline constexpr int kWrBit = 17;
inline constexpr int kWrSwap = 18;
inline constexpr int kWrSwapWord = 19;
inline constexpr int kWrMnemonic = 20;

const GridSchema& Read_Schema();
const GridSchema& Write_Schema();
const RuleFileSchema& File_Schema();

struct S7Rules {
    S7Rules();
    RuleTable read;
    RuleTable write;
    int NByte_IN = kArrayBytes;
    int NByte_OUT = kArrayBytes;

    // Every rule row reset, the array sizes and the Position items "0" .. size - 1.
    void Reset();
};

RuleLoadReport Load_Rules(S7Rules& set, const std::filesystem::path& file);
std::string Save_Rules(const S7Rules& set, const std::filesystem::path& file);
// Read list (grid 0), then write list (grid 1), with one connection table for both.
std::optional<RuleFailure> Controllo_dati(const S7Rules& set, const lang::TextTable& texts);

// The PLC connections one check has met, in the order it met them.
struct Connection {
    std::array<std::uint8_t, 4> address{};
    int port = 0;
};
using ConnectionTable = std::vector<Connection>;

// The entry of the address and port: the one already holding them, else the next free one;
// -1 when all kMaxConnections entries hold other pairs.
int Check_IP_Port(ConnectionTable& table, const std::array<std::uint8_t, 4>& address, int port);

}  // namespace core::rules::s7
