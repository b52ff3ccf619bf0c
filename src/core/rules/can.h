#pragma once

#include <optional>
#include <string_view>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

// The CAN frame editors: receive rules store chosen bytes of a CAN frame in the input array,
// transmit rules build a frame from chosen bytes of the output array.
namespace core::rules::can {

inline constexpr std::string_view kReceiveFile = "CAN_Rec_Frames.xml";
inline constexpr std::string_view kTransmitFile = "CAN_Send_Frames.xml";

// Bytes of the array each window addresses (`MAX_Byte`).
inline constexpr int kReceiveMaxByte = 2000;
inline constexpr int kTransmitMaxByte = 3400;

inline constexpr std::string_view kType11 = "2.0A (11 bits)";
inline constexpr std::string_view kType29 = "2.0B (29 bits)";

enum ReceiveColumn {
    kRxN,
    kRxEnable,
    kRxCobID,
    kRxType,
    kRxDimension,
    kRxTimeOut,
    kRxByte1,
    kRxMnemonic = kRxByte1 + 8
};
enum TransmitColumn {
    kTxN,
    kTxEnable,
    kTxCobID,
    kTxType,
    kTxDimension,
    kTxOnChange,
    kTxOnCMD,
    kTxOnTimer,
    kTxTime,
    kTxByte1,
    kTxMnemonic = kTxByte1 + 8
};

const MemberSchema& Receive_Member();
const MemberSchema& Transmit_Member();

// The checks behind OK: enabled rules only, CobID, Dimension, TimeOut or Time, then the bytes
// up to the Dimension. (A transmit rule without a Time attribute loads "0" when its OnTimer
// is "Y", else an empty Time.)
std::optional<RuleFailure> Check_Receive(const MemberRules& rules, const lang::TextTable& texts);
std::optional<RuleFailure> Check_Transmit(const MemberRules& rules, const lang::TextTable& texts);

}  // namespace core::rules::can
