/*
 * Validates and converts the configurator's text fields: IPv4 addresses with or without a port,
 * KNX addresses, locale-dependent decimals, SNMP OIDs and security levels, OPC UA option names and
 * node identifiers, and serial device names. Most checks share the private split and number_or
 * helpers, so a blank part, a "+" sign or trailing text fails the same way everywhere. OPC UA
 * names come from one static table set read in both directions, and node identifiers go back and
 * forth through Node_Id_Text and Node_Id_From_Text, with base64 for byte strings.
 * Decimal_Separator briefly switches the process-wide numeric locale and restores it.
 */
#include "app/parsers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/number.h"

namespace core::app {

namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
    // Always gives at least one part and keeps empty parts: "1..2" splits into "1", "", "2", so
    // callers count dots by the number of parts.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        // For the last part npos is passed as the length, which substr clamps to the end of the
        // text.
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// A trimmed whole number, or `bad` when the text is not one.
long long number_or(std::string_view text, long long bad) {
    text = Trim(text);
    long long v = 0;
    const auto* end = text.data() + text.size();
    // from_chars accepts a leading "-" but not "+", so "+5" gives bad; " 12 " is trimmed to 12,
    // while "12a" stops early and gives bad.
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    return (text.empty() || ec != std::errc{} || ptr != end) ? bad : v;
}

std::string upper(std::string_view text) {
    std::string s(text);
    // Casting to unsigned char keeps toupper defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

std::optional<std::array<std::string, 4>> Check_IPv4(std::string_view text) {
    const auto parts = split(text, '.');
    // Exactly three dots are needed: "1.2.3" gives 3 parts and "1.2.3.4." gives 5.
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        // 1000 lies outside 0..255, so a part that is not a number fails below; " 10 " passes and
        // is stored trimmed as "10".
        const long long v = number_or(parts[i], 1000);
        if (v < 0 || v > 255) {
            return std::nullopt;
        }
        out[i] = std::string(Trim(parts[i]));
    }
    return out;
}

IPv4Bytes IPv4_To_Bytes(std::string_view text) {
    IPv4Bytes r;
    // A blank text keeps the all-zero bytes with ok false.
    if (Trim(text).empty()) {
        return r;
    }
    const auto parts = split(text, '.');
    r.ok = parts.size() == 4;
    // Parts beyond four are ignored, but ok is already false; for "1.x.3.4" the bytes become 1, 0,
    // 3, 4 with ok false.
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) {
        const long long v = number_or(parts[i], -1);
        if (v < 0 || v > 255) {
            r.ok = false;
        } else {
            r.bytes[i] = static_cast<std::uint8_t>(v);
        }
    }
    return r;
}

IPv4Port IPv4_With_Port(std::string_view text) {
    IPv4Port r;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return r;
    }
    const auto ip = Check_IPv4(text.substr(0, colon));
    const long long port = number_or(text.substr(colon + 1), -1);
    if (!ip || port < 0 || port > 65535) {
        return r;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Check_IPv4 has already proved every trimmed part to be 0..255, so the 0 fallback is not
        // reached.
        r.bytes[i] = static_cast<std::uint8_t>(number_or((*ip)[i], 0));
    }
    r.port = static_cast<std::uint16_t>(port);
    r.ok = true;
    return r;
}

bool Has_No_Dot(std::string_view text) {
    return text.find('.') == std::string_view::npos;
}

bool Check_KNX_Address(std::string_view text, bool group_address, bool allow_zero) {
    auto in = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
    if (!group_address) {
        if (text.find('/') != std::string_view::npos) {
            return false;
        }
        if (Has_No_Dot(text)) {
            return in(number_or(text, -1), 1, 65535);
        }
        const auto p = split(text, '.');
        if (p.size() != 3) {
            return false;
        }
        const long long area = number_or(p[0], -1);
        const long long line = number_or(p[1], -1);
        const long long device = number_or(p[2], -1);
        if (!in(area, 0, 15) || !in(line, 0, 15) || !in(device, 0, 255)) {
            return false;
        }
        // 0.0.0 passes only with allow_zero; 1.1.0 passes either way.
        return allow_zero || area != 0 || line != 0 || device != 0;
    }
    // Group addresses refuse dots and ignore allow_zero, so 0, 0/0 and 0/0/0 always fail.
    if (text.find('.') != std::string_view::npos) {
        return false;
    }
    const auto p = split(text, '/');
    if (p.size() == 1) {
        return in(number_or(text, -1), 1, 65535);
    }
    if (p.size() == 2) {
        const long long main = number_or(p[0], -1);
        const long long sub = number_or(p[1], -1);
        // Two-level form: 31/2047 passes, 32/0 and 0/0 fail.
        return in(main, 0, 31) && in(sub, 0, 2047) && (main != 0 || sub != 0);
    }
    if (p.size() == 3) {
        const long long main = number_or(p[0], -1);
        const long long middle = number_or(p[1], -1);
        const long long sub = number_or(p[2], -1);
        return in(main, 0, 31) && in(middle, 0, 7) && in(sub, 0, 255) &&
               (main != 0 || middle != 0 || sub != 0);
    }
    // Four or more parts, such as 1/2/3/4, are refused.
    return false;
}

char Decimal_Separator_Of(std::string_view locale_decimal_point) {
    return locale_decimal_point == "." ? '.' : ',';
}

char Decimal_Separator() {
    // The numeric locale the user chose in the environment stands for the desktop setting.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = saved != nullptr ? saved : "C";
    // An empty name takes the numeric locale from the environment; on failure the "," default
    // stays.
    const char* user = std::setlocale(LC_NUMERIC, "");
    char separator = ',';
    if (user != nullptr) {
        separator = Decimal_Separator_Of(std::localeconv()->decimal_point);
    }
    // Restoring the saved locale keeps the switch from affecting other LC_NUMERIC-dependent
    // formatting afterwards.
    std::setlocale(LC_NUMERIC, previous.c_str());
    return separator;
}

ParsedDecimal Parse_Decimal(std::string_view text, char separator) {
    std::string s(Trim(text));
    // Either separator is taken as the one in use, then read with "." whatever the locale.
    std::replace(s.begin(), s.end(), separator == '.' ? ',' : '.', separator);
    std::replace(s.begin(), s.end(), separator, '.');
    ParsedDecimal r;
    if (s.empty()) {
        return r;
    }
    double v = 0;
    const char* begin = s.data();
    // from_chars rejects a leading "+", so it is skipped here: "+2,5" reads as 2.5, while "-2,5"
    // is left to from_chars.
    if (*begin == '+') {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // Trailing text such as "2.5kg" fails, leaving value 1.0 and ok false.
    if (ec != std::errc{} || ptr != s.data() + s.size()) {
        return r;
    }
    r.value = v;
    r.ok = true;
    return r;
}

int Check_SNMP_OID(std::string_view text) {
    // Rules are tested in the order of their codes and the first failure decides: ".1..2" gives 3,
    // not 5.
    if (text.size() > 128) {
        return 1;
    }
    for (char c : text) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) {
            return 2;
        }
    }
    if (text.starts_with('.')) {
        return 3;
    }
    if (text.ends_with('.')) {
        return 4;
    }
    if (text.find("..") != std::string_view::npos) {
        return 5;
    }
    for (auto part : split(text, '.')) {
        const long long v = number_or(part, -1);
        // The bound is the largest 32-bit unsigned value; a component too long for long long makes
        // from_chars fail and also gives 6.
        if (v < 0 || v > 4294967295LL) {
            return 6;
        }
    }
    return 0;
}

int SNMP_Security_Level(std::string_view text) {
    // Compared trimmed and upper-cased, so " auth priv " gives 3; the inner blank must be a single
    // space.
    const std::string t = upper(Trim(text));
    if (t.empty()) {
        return -1;
    }
    if (t == "AUTH NOPRIV") {
        return 1;
    }
    if (t == "AUTH PRIV") {
        return 3;
    }
    return 0;
}

namespace {

struct NameEntry {
    int code;
    std::string_view text;
};

// One two-way table: entries pair codes with display names, text_default answers unknown names,
// and only the node identifier types match in any case.
struct NameTable {
    OpcUaTable table;
    std::vector<NameEntry> entries;
    int text_default;  // code for a text outside the table
    bool case_insensitive;
};

const std::vector<NameTable>& name_tables() {
    // Built once on first use; codes need not be contiguous, as the node identifier types 0, 3, 4,
    // 5 show, matching OpcUaNodeId's identifier_type.
    static const std::vector<NameTable> tables = {
        {OpcUaTable::NodeIdType,
         {{0, "Numeric"}, {3, "String"}, {4, "Guid"}, {5, "ByteString"}},
         0,
         true},
        {OpcUaTable::DataType,
         {{0, "Boolean"},
          {1, "Int8"},
          {2, "UInt8"},
          {3, "Int16"},
          {4, "UInt16"},
          {5, "Int32"},
          {6, "UInt32"},
          {7, "Int64"},
          {8, "UInt64"},
          {9, "Float"},
          {10, "Double"},
          {11, "String"},
          {12, "DateTime"},
          {13, "Guid"},
          {14, "ByteString"}},
         0,
         false},
        {OpcUaTable::UserIdentity,
         {{0, "Anonymous"}, {1, "Username and Password"}, {2, "Certificate"}},
         2,
         false},
        {OpcUaTable::MessageSecurityMode,
         {{0, "None"}, {1, "Sign"}, {2, "Sign and Encrypt"}},
         2,
         false},
        {OpcUaTable::SecurityPolicy,
         {{0, "None"},
          {1, "Basic 128 RSA 15"},
          {2, "Basic 256"},
          {3, "Basic 256 SHA 256"},
          {4, "AES 128 SHA 256 RSA OAEP"},
          {5, "AES 256 SHA 256 RSA PSS"}},
         5,
         false},
    };
    return tables;
}

const NameTable& table_of(OpcUaTable t) {
    for (const auto& table : name_tables()) {
        if (table.table == t) {
            return table;
        }
    }
    // An enumerator with no table falls back to the first table, the node identifier types.
    return name_tables().front();
}

}  // namespace

std::string OPC_UA_Text(OpcUaTable table, int code) {
    // Every policy code above 4 names the strongest policy.
    if (table == OpcUaTable::SecurityPolicy && code > 4) {
        // Code 9 thus gives "AES 256 SHA 256 RSA PSS"; negative codes are not clamped and give an
        // empty text.
        code = 5;
    }
    for (const auto& e : table_of(table).entries) {
        if (e.code == code) {
            return std::string(e.text);
        }
    }
    return {};
}

int OPC_UA_Code(OpcUaTable table, std::string_view text) {
    const auto& t = table_of(table);
    for (const auto& e : t.entries) {
        // Only node identifier types match in any case: "string" gives 3 there, while "boolean" in
        // DataType falls to the default 0.
        if (t.case_insensitive ? upper(e.text) == upper(text) : e.text == text) {
            return e.code;
        }
    }
    // An unknown security policy name gives 5, an unknown user identity 2.
    return t.text_default;
}

namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
    std::string text;
    // Four characters per started group of three bytes: 5 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // A short final group is padded with zero bytes, so the 24-bit group is always full.
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // Of the four sextets, n+1 are real: bytes 01 02 03 give "AQID", and one byte gives
            // two characters and "==".
            text += k <= n ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return text;
}

// The bytes of a base64 text; nothing when it is not one.
std::string from_base64(std::string_view text) {
    text = Trim(text);
    // Padding is stripped and not counted, so "AQ", "AQ=" and "AQ==" decode alike.
    while (text.ends_with('=')) {
        text.remove_suffix(1);
    }
    // One leftover character cannot carry a whole byte; two or three leftovers give one or two
    // trailing bytes.
    if (text.size() % 4 == 1) {
        return {};
    }
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const auto value = kBase64.find(c);
        // Any character outside the alphabet, including an inner "=" or a blank, empties the
        // result.
        if (value == std::string_view::npos) {
            return {};
        }
        // Older bits shift out of the 32-bit group harmlessly, since at most 13 pending bits are
        // ever read.
        group = group << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace

std::string Node_Id_Text(const OpcUaNodeId& id) {
    switch (id.identifier_type) {
        // Types other than 0, 3, 4 and 5 give an empty text.
        case 0:
            return std::to_string(id.numeric);
        case 3:
            return id.string;
        case 4: {
            // The upper-case 8-4-4-4-12 text is 36 characters plus its terminator, which fits in
            // 40 bytes.
            char buf[40];
            const auto& d = id.guid_data4;
            std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                          id.guid_data1, id.guid_data2, id.guid_data3, d[0], d[1], d[2], d[3], d[4],
                          d[5], d[6], d[7]);
            return buf;
        }
        case 5:
            return base64(id.byte_string);
        default:
            return {};
    }
}

namespace {

// A group of hexadecimal digits, 0 when it is empty or holds anything else.
std::uint32_t hex_group(std::string_view group) {
    std::uint32_t value = 0;
    // Base 16 without a "0x" prefix; a group too large for 32 bits makes from_chars fail and gives
    // 0.
    const auto [end, ec] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
    return ec == std::errc() && end == group.data() + group.size() && !group.empty() ? value : 0;
}

}  // namespace

OpcUaNodeId Node_Id_From_Text(int identifier_type, std::string_view text) {
    OpcUaNodeId id;
    id.identifier_type = identifier_type;
    switch (identifier_type) {
        case 0: {
            std::int64_t n = 0;
            // Unlike the other readers this text is not trimmed, so " 5" gives 0.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            const bool whole = ec == std::errc() && end == text.data() + text.size();
            // Read into 64 bits so negative values and values above 32 bits can be told apart and
            // mapped to 0.
            id.numeric = whole && n >= 0 && n <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(n) : 0;
            break;
        }
        case 3:
            // String identifiers are kept verbatim, blanks included.
            id.string = std::string(text);
            break;
        case 4: {
            std::string_view rest = Trim(text);
            // The first three groups end at a "-"; a missing "-" leaves the rest empty.
            const auto next_group = [&rest]() {
                const auto dash = rest.find('-');
                const std::string_view group = rest.substr(0, dash);
                rest = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
                return hex_group(group);
            };
            id.guid_data1 = next_group();
            // Groups are parsed as 32 bits and then truncated, so an over-long group "12345" keeps
            // 0x2345.
            id.guid_data2 = static_cast<std::uint16_t>(next_group());
            id.guid_data3 = static_cast<std::uint16_t>(next_group());
            for (std::size_t i = 0; i < id.guid_data4.size(); ++i) {
                // The dash before the last twelve digits is optional, so "0102-030405060708" and
                // "0102030405060708" give the same bytes; a missing digit pair reads as 0.
                if (i == 2 && rest.starts_with('-')) {
                    rest.remove_prefix(1);
                }
                const std::string_view pair = rest.substr(0, 2);
                rest.remove_prefix(pair.size());
                id.guid_data4[i] = static_cast<std::uint8_t>(hex_group(pair));
            }
            break;
        }
        case 5:
            // Invalid base64 leaves the byte string empty.
            id.byte_string = from_base64(text);
            break;
        default:
            // An unknown type keeps its identifier_type with every other field at its default.
            break;
    }
    return id;
}

std::vector<std::string> List_Serial_Ports() {
    // The tty serial devices; a port that another program holds open is still listed.
    std::vector<std::string> ports;
    std::error_code ec;
    // An error opening or walking /dev ends the listing quietly with the ports found so far.
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!(name.starts_with("ttyS") || name.starts_with("ttyUSB") ||
              name.starts_with("ttyACM"))) {
            continue;
        }
        // Opening only probes: O_NONBLOCK avoids waiting on the line and O_NOCTTY keeps the port
        // from becoming the controlling terminal; the descriptor is closed at once.
        const int fd = ::open(it->path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EBUSY && errno != EACCES) {
            continue;
        }
        ports.push_back(it->path().string());
    }
    // Shorter names come first, so /dev/ttyS2 precedes /dev/ttyS10 and ttyS names precede ttyUSB
    // ones.
    std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return ports;
}

}  // namespace core::app
