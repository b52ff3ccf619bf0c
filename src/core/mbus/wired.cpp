/*
 * Turns wired M-Bus long-frame answers into meter entries. A frame must first pass
 * Is_Valid_Telegram. Read_Fixed_Header then reads the header bytes, using one of two layouts
 * chosen by the CI byte at position 6. Decode_Wired_Telegram copies the header fields into a new
 * TSlave_MBus and fills its variable list through decode_records. Append_Wired_Telegram adds
 * records from later answers of the same meter. Both pass back whether more records follow.
 */
#include "mbus/wired.h"

#include <algorithm>
#include <charconv>

namespace core::mbus {

bool Is_Valid_Telegram(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    // Since n is at least kMinTelegramLength, frame[n - 1] and frame[3] are in range.
    if (n < kMinTelegramLength || frame[0] != 0x68 || frame[3] != 0x68 || frame[1] != frame[2] ||
        frame[n - 1] != 0x16) {
        return false;
    }
    std::uint8_t sum = 0;
    // The sum wraps modulo 256. In a 22-byte frame it covers bytes 4..19 and is compared with byte
    // 20.
    for (std::size_t i = 4; i <= n - 3; ++i) {
        sum = static_cast<std::uint8_t>(sum + frame[i]);
    }
    return sum == frame[n - 2];
}

Fixed_Header Read_Fixed_Header(std::span<const std::uint8_t> frame) {
    Fixed_Header h;
    // A frame too short for the header yields an all-zero header.
    if (frame.size() < kRecordsStart) {
        return h;
    }
    const auto* p = frame.data() + kFixedHeaderStart;
    h.A = frame[5];
    // The identification number is bytes 7..10, least significant byte first.
    h.Ident = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
              std::uint32_t{p[3]} << 24;
    // In the fixed structure, access number, status and medium/units sit at bytes 11, 12 and
    // 13..14. Manufacturer, version and signature stay zero.
    if (frame[6] == kCiFixedData) {
        h.Access_Number = p[4];
        h.Status = p[5];
        h.Medium = Fixed_Medium(std::span<const std::uint8_t, 2>(p + 6, 2));
        return h;
    }
    // In the variable structure, the manufacturer is bytes 11..12, version 13, medium 14, access
    // 15, status 16 and signature 17..18.
    h.Manufacturer = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    h.Version = p[6];
    h.Medium = p[7];
    h.Access_Number = p[8];
    h.Status = p[9];
    h.Signature = static_cast<std::uint16_t>(p[10] | p[11] << 8);
    return h;
}

std::string Secondary_Address_Text(std::uint32_t ident) {
    char buf[16];
    // to_chars writes lower-case digits without leading zeros. For example, 0x00012345 gives
    // "12345".
    const auto end = std::to_chars(buf, buf + sizeof buf, ident, 16).ptr;
    std::string text(buf, end);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    // Pads a single digit, so an ident of 5 becomes "05".
    return text.size() < 2 ? "0" + text : text;
}

std::span<const std::uint8_t> Record_Area(std::span<const std::uint8_t> frame) {
    if (frame.size() < kRecordsStart + 2) {
        return {};
    }
    // Drops the checksum and stop byte. A 30-byte frame yields bytes 19..27.
    return frame.subspan(kRecordsStart, frame.size() - 2 - kRecordsStart);
}

namespace {

// The records of a valid telegram: the data records, or the counters of a fixed data structure
// (none when the answer is too short to hold them). False when more records follow.
bool decode_records(std::vector<TVariable_MBus>& list, std::span<const std::uint8_t> frame,
                    const DecodeOptions& options) {
    if (frame[6] != kCiFixedData) {
        return Decode_Records(list, Record_Area(frame), options);
    }
    // A 25-byte frame holds both 4-byte counters at bytes 15..22 before the checksum and stop
    // byte.
    if (frame.size() >= kFixedDataLength) {
        const auto* p = frame.data() + kFixedHeaderStart;
        Decode_Fixed_Counters(list, p[5], std::span<const std::uint8_t, 2>(p + 6, 2),
                              std::span<const std::uint8_t, 8>(p + 8, 8), options);
    }
    return true;
}

}  // namespace

std::optional<Wired_Decode> Decode_Wired_Telegram(std::span<const std::uint8_t> frame,
                                                  const DecodeOptions& options) {
    if (!Is_Valid_Telegram(frame)) {
        return std::nullopt;
    }
    Wired_Decode result;
    result.header = Read_Fixed_Header(frame);
    auto& s = result.slave;
    s.Primary_Addresss = result.header.A;
    s.Secondary_Addresss = Secondary_Address_Text(result.header.Ident);
    s.Manufacture = result.header.Manufacturer;
    s.Version = result.header.Version;
    s.Medium = result.header.Medium;
    s.Status = result.header.Status;
    // A fixed data structure names no manufacturer.
    s.descManufacture = frame[6] == kCiFixedData ? "" : Manufacturer_Letters(s.Manufacture);
    s.descmedium = Medium_Text(s.Medium);
    result.last_telegram = decode_records(s.List_Var, frame, options);
    return result;
}

bool Append_Wired_Telegram(TSlave_MBus& slave, std::span<const std::uint8_t> frame,
                           const DecodeOptions& options) {
    if (!Is_Valid_Telegram(frame)) {
        // An invalid frame gives the same answer as a last telegram.
        return true;
    }
    return decode_records(slave.List_Var, frame, options);
}

}  // namespace core::mbus
