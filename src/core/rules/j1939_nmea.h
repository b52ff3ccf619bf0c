#pragma once

#include <optional>
#include <string_view>

#include "lang/text_table.h"
#include "rules/fieldbus.h"
#include "rules/rule_check.h"

// The J1939 and NMEA 2000 frame editors: receive rules take the data of a parameter group
// into the input array, transmit rules send one built from the output array. Their grids have
// no Enable column, and each window keeps the bytes of all its rules within a budget.
namespace core::rules::j1939_nmea {

inline constexpr std::string_view kReceiveJ1939File = "J1939_Rec_Frames.xml";
inline constexpr std::string_view kTransmitJ1939File = "J1939_Send_Frames.xml";
inline constexpr std::string_view kReceiveNMEAFile = "NMEA_Rec_Frames.xml";
inline constexpr std::string_view kTransmitNMEAFile = "NMEA_Send_Frames.xml";

enum ReceiveJ1939Column {
    kRjN,
    kRjDataPage,
    kRjPGN,
    kRjSA,
    kRjTP,
    kRjStart,
    kRjNByte,
    kRjDelete,
    kRjOnRequest,
    kRjTime,
    kRjMnemonic
};
enum ReceiveNMEAColumn { kRnN, kRnPGN, kRnSA, kRnTP, kRnFP, kRnStart, kRnNByte, kRnDelete };
enum TransmitJ1939Column {
    kTjN,
    kTjPriority,
    kTjDataPage,
    kTjPGN,
    kTjSA,
    kTjNumByte,
    kTjOnRequest,
    kTjOnDataChange,
    kTjOnTimer,
    kTjSendTimer,
    kTjMnemonic
};
enum TransmitNMEAColumn {
    kTnN,
    kTnPriority,
    kTnPGN,
    kTnSA,
    kTnFP,
    kTnNumByte,
    kTnOnRequest,
    kTnOnDataChange,
    kTnOnTimer,
    kTnSendTimer
};

const MemberSchema& Receive_J1939_Member();
const MemberSchema& Transmit_J1939_Member();
const MemberSchema& Receive_NMEA_Member();
const MemberSchema& Transmit_NMEA_Member();

// The byte budget of each window's rules.
inline constexpr int kReceiveJ1939Bytes = 1440;
inline constexpr int kTransmitJ1939Bytes = 512;
inline constexpr int kReceiveNMEABytes = 512;
inline constexpr int kTransmitNMEABytes = 512;

// The transmit J1939 grid loads an empty or missing Num Byte as "8", and a row with the older
// attribute `T_Type` takes its three flags from it instead of their own attributes.

std::optional<RuleFailure> Check_Receive_J1939(const MemberRules& rules,
                                               const lang::TextTable& texts);
std::optional<RuleFailure> Check_Receive_NMEA(const MemberRules& rules,
                                              const lang::TextTable& texts);
std::optional<RuleFailure> Check_Transmit_J1939(const MemberRules& rules,
                                                const lang::TextTable& texts);
std::optional<RuleFailure> Check_Transmit_NMEA(const MemberRules& rules,
                                               const lang::TextTable& texts);

}  // namespace core::rules::j1939_nmea
