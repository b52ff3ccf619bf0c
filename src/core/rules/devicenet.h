#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

// The DeviceNet master editors: the list of slaves the converter scans, and where each input
// and output byte of every slave sits in the converter's arrays.
namespace core::rules::devicenet {

inline constexpr std::string_view kNetFile = "DNETM_Net.xml";
inline constexpr std::string_view kOffsetFile = "DNETM_DefOff.xml";

enum NetColumn { kNetN, kNetID, kNetByteIN, kNetByteOUT, kNetMnemonic };
const MemberSchema& Net_Member();
// Every saved rule: ID, then the two byte counts.
std::optional<RuleFailure> Check_Net(const MemberRules& rules, const lang::TextTable& texts);

// Positions of the arrays the offsets name (both 1440 bytes).
inline constexpr int kArrayBytes = 1440;
inline constexpr std::string_view kNone = "None";

// The byte grids of the offset window: column 0 the byte index from 0, Offset, Mnemonic.
enum ByteColumn { kByteIndex, kByteOffset, kByteMnemonic };
const GridSchema& Byte_IN_Schema();
const GridSchema& Byte_OUT_Schema();

// One slave of the network file with the offset and mnemonic of each of its bytes (one row
// per byte: the lists `SL_ByteIN`/`SL_ByteIN_M` and `SL_ByteOUT`/`SL_ByteOUT_M`).
struct TSlave_DN {
    TSlave_DN();

    std::string ID;  // as the network file holds it
    std::string NB_IN;
    std::string NB_OUT;
    std::string Mnemonic;
    int ByteIN = 0;  // byte counts
    int ByteOUT = 0;
    RuleTable Bytes_IN;
    RuleTable Bytes_OUT;

    bool operator==(const TSlave_DN&) const = default;
};

// Slaves of the network file, every byte at "None" with an empty mnemonic. A byte count
// that is not 0..65535 gives no bytes.
std::vector<TSlave_DN> Load_Slave_DN(const std::filesystem::path& net_file);
std::vector<TSlave_DN> Load_Slave_DN(const std::filesystem::path& net_file, FileReport& report);
// The i-th `Nodo_DNET` of the offset file belongs to the i-th slave; extra elements and rows
// beyond a slave's byte counts are ignored.
// What the read of the offset file found (rows beyond the slaves' byte counts are no loss).
FileReport Load_Offset_Slave_DN(const std::filesystem::path& offset_file,
                                std::vector<TSlave_DN>& slaves);

// The output positions that two bytes claim: the first claimant keeps it, the second fails
// with both named, no row prefix. Input bytes may share positions.
struct OffsetFailure {
    std::string message;
    int slave;  // index of the second claimant
    int byte;
};
std::optional<OffsetFailure> Check_Data(const std::vector<TSlave_DN>& slaves,
                                        const lang::TextTable& texts);

std::string Save_Offset_Slave_DN(const std::filesystem::path& offset_file,
                                 const std::vector<TSlave_DN>& slaves);

}  // namespace core::rules::devicenet
