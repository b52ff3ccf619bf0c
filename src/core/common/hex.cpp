/*
 * Converts between hexadecimal text and bytes. Parsing pairs the digits while skipping blanks and
 * line ends, and formatting writes two upper-case digits for each byte.
 */
#include "common/hex.h"

namespace core {

std::optional<std::vector<std::uint8_t>> Parse_Hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        } else {
            return std::nullopt;
        }
        // The first digit of a pair waits in `high`, so blanks may even split a pair: both "1f"
        // and "1 F" give 0x1F, which is 31.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A lone digit at the end means the digit count is odd, so no bytes are returned at all.
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

std::string To_Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace core
