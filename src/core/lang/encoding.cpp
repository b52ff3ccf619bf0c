/*
 * Turns the bytes of a text file into UTF-8. Decode_Text_File picks sanitize_utf8, utf16_to_utf8
 * or Cp1252_To_Utf8 by the byte-order mark, and all three emit code points through append_utf8.
 * Bad input is never an error: each decoder appends U+FFFD and carries on, so the result is UTF-8
 * whatever bytes came in.
 */
#include "lang/encoding.h"

#include <cstdint>

namespace core::lang {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point in 1 to 4 bytes by range; e.g. U+00E9 gives 0xC3 0xA9. Callers pass only
// scalar values up to U+10FFFF.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points of bytes 0x80..0x9F in Windows-1252; the five undefined bytes map to the C1
// controls of the same value, as the Windows code page conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(little_endian ? (a | (b << 8)) : ((a << 8) | b));
    };
    // n is the size rounded down to even; an odd trailing byte is handled after the loop.
    const std::size_t n = bytes.size() / 2 * 2;
    for (std::size_t i = 0; i < n; i += 2) {
        const char16_t u = unit(i);
        // A high surrogate is paired only when another whole unit follows it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both units
                // are consumed.
                append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Any surrogate left unpaired, high or low, becomes U+FFFD.
        append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
    }
    if (bytes.size() % 2 != 0) {
        append_utf8(out, kReplacement);
    }
    return out;
}

// Copies well-formed UTF-8 and replaces every ill-formed sequence.
std::string sanitize_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        // A sequence cut off by the end of the input is ill-formed.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= in.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The minimum rejects overlong forms; e.g. E0 80 80 decodes to 0, below 0x800.
        const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(in.substr(i, static_cast<std::size_t>(len)));
            i += static_cast<std::size_t>(len);
        } else {
            // Only one byte is consumed on failure, so the next byte is examined afresh; e.g. C3
            // followed by 'A' gives U+FFFD then 'A'.
            append_utf8(out, kReplacement);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string Cp1252_To_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            append_utf8(out, kCp1252High[c - 0x80]);
        } else {
            // Bytes 0xA0..0xFF have the same code point as their value.
            append_utf8(out, c);
        }
    }
    return out;
}

std::string Decode_Text_File(std::string_view bytes) {
    // The UTF-8 mark is tested first, then FF FE before FE FF; with no mark, even empty input goes
    // to Windows-1252.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return sanitize_utf8(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return utf16_to_utf8(bytes.substr(2), true);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return utf16_to_utf8(bytes.substr(2), false);
    }
    return Cp1252_To_Utf8(bytes);
}

}  // namespace core::lang
