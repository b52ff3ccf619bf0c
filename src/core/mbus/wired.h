#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mbus/decoder.h"

namespace core::mbus {

// A wired meter found by a scan: the fixed header of its answers and its decoded records. A
// plain value owned by the scan engine's list; the window keeps its tree items apart.
struct TSlave_MBus {
    std::uint16_t Primary_Addresss = 0;
    std::string Secondary_Addresss;
    std::uint16_t Manufacture = 0;
    std::uint8_t Version = 0;
    std::uint8_t Medium = 0;
    std::uint8_t Status = 0;
    std::string descManufacture;
    std::string descmedium;
    std::string description;
    std::vector<TVariable_MBus> List_Var;
};

// CI of an answer with the fixed data structure: identification number, access number, status,
// medium and units, and two counters; no manufacturer, version or data records.
inline constexpr std::uint8_t kCiFixedData = 0x73;
inline constexpr std::size_t kFixedDataLength = 25;

// Byte positions of a long-frame answer.
inline constexpr std::size_t kFixedHeaderStart = 7;
inline constexpr std::size_t kRecordsStart = 19;
inline constexpr std::size_t kMinTelegramLength = 22;

// A valid answer: 68 L L 68 ... CS 16 with the checksum over bytes 4 up to the third-last,
// longer than 21 bytes.
bool Is_Valid_Telegram(std::span<const std::uint8_t> frame);

// The fixed-header fields of a valid telegram, other than the records.
struct Fixed_Header {
    std::uint8_t A = 0;
    std::uint32_t Ident = 0;  // identification number as sent (BCD digits)
    std::uint16_t Manufacturer = 0;
    std::uint8_t Version = 0;
    std::uint8_t Medium = 0;
    std::uint8_t Access_Number = 0;
    std::uint8_t Status = 0;
    std::uint16_t Signature = 0;
};
Fixed_Header Read_Fixed_Header(std::span<const std::uint8_t> frame);

// The identification number as upper-case hexadecimal of at least two digits (a BCD number reads
// as its decimal digits).
std::string Secondary_Address_Text(std::uint32_t ident);

// The record area of a valid telegram: from byte 19 up to the checksum.
std::span<const std::uint8_t> Record_Area(std::span<const std::uint8_t> frame);

struct Wired_Decode {
    TSlave_MBus slave;
    Fixed_Header header;
    bool last_telegram = true;  // false when a record said that more records follow
};

// Decodes one valid telegram into a new meter entry; nullopt when the frame is not valid.
std::optional<Wired_Decode> Decode_Wired_Telegram(std::span<const std::uint8_t> frame,
                                                  const DecodeOptions& options = {});

// Appends the records of a further telegram of the same meter. Returns false when more records
// follow; a frame that is not valid adds nothing and returns true.
bool Append_Wired_Telegram(TSlave_MBus& slave, std::span<const std::uint8_t> frame,
                           const DecodeOptions& options = {});

}  // namespace core::mbus
