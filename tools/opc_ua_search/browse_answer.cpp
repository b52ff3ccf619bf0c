/*
 * Converts between server settings and the JSON exchanged with an external OPC UA browse program.
 * Request_Json writes one request object. Parse_Answer reads the program's last output line into
 * either an error or a list of Variable entries, dropping entries it cannot read. Record_Of then
 * builds an opcua_structure whose text and byte pointers refer into the Variable's strings, so the
 * Variable must stay alive and unchanged while the record is used.
 */
#include "browse_answer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

namespace opc_ua_search {

namespace {

using Json = nlohmann::json;

const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// A missing, non-integer or out-of-range value gives the fallback: an accessLevel of 300 does not
// fit a uint8_t and reads as 0.
template <typename T>
T number_of(const Json& entry, const char* key, T fallback) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) {
        return fallback;
    }
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        return fallback;
    }
    return static_cast<T>(v);
}

std::string text_of(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Each two-character pair must be fully hexadecimal: in 4g, from_chars stops after the 4, so the
// end check fails. After a failure, out may still hold the bytes decoded so far.
bool hex_bytes(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        if (ec != std::errc() || end != hex.data() + i + 2) {
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

// 8-4-4-4-12 hexadecimal digits.
bool parse_guid(std::string_view text, Variable& v) {
    // Dashes must sit at offsets 8, 13, 18 and 23; a dash anywhere else leaves fewer than 32
    // digits after removal and fails the byte count.
    std::string bytes;
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return false;
    }
    std::string digits(text);
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    if (!hex_bytes(digits, bytes) || bytes.size() != 16) {
        return false;
    }
    const auto b = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Bytes are read big-endian: 01020304-0506-0708-... gives guide1 0x01020304, guide2 0x0506 and
    // guide3 0x0708, and the last eight bytes go to guide4 in order.
    v.guide1 = static_cast<std::uint32_t>(b(0)) << 24 | static_cast<std::uint32_t>(b(1)) << 16 |
               static_cast<std::uint32_t>(b(2)) << 8 | b(3);
    v.guide2 = static_cast<std::uint16_t>(b(4) << 8 | b(5));
    v.guide3 = static_cast<std::uint16_t>(b(6) << 8 | b(7));
    for (std::size_t i = 0; i < v.guide4.size(); ++i) {
        v.guide4[i] = b(8 + i);
    }
    return true;
}

bool parse_variable(const Json& entry, Variable& v) {
    if (!entry.is_object()) {
        return false;
    }
    v.nameSpaceIndex = number_of<std::uint16_t>(entry, "nameSpaceIndex", 0);
    v.identifierType = number_of<std::uint16_t>(entry, "identifierType", 0xFFFF);
    v.displayName = text_of(entry, "displayName");
    v.dataType = number_of<std::int32_t>(entry, "dataType", -1);
    // Only the two low bits are kept, so 7 becomes 3.
    v.accessLevel = static_cast<std::uint8_t>(number_of<std::uint8_t>(entry, "accessLevel", 0) & 3);
    // Only identifier types 0, 3, 4 and 5 are read; any other value, including the 0xFFFF fallback
    // for a missing identifierType, rejects the entry.
    switch (v.identifierType) {
        case 0:
            v.numeric = number_of<std::uint32_t>(entry, "numeric", 0);
            return true;
        case 3:
            v.stringname = text_of(entry, "stringname");
            return true;
        case 4:
            return parse_guid(text_of(entry, "guid"), v);
        case 5:
            return hex_bytes(text_of(entry, "byteString"), v.byteString);
        default:
            return false;
    }
}

}  // namespace

std::string Request_Json(const opcua_server_to_discover& server, int time_limit_ms) {
    // The request is dumped with an indent of -1, so it is written on one line with no added
    // whitespace.
    const Json request = {
        {"url", or_empty(server.server_address)},
        {"identity", server.user_pass_auth_flag},
        {"user", or_empty(server.username)},
        {"password", or_empty(server.password)},
        {"cert", or_empty(server.cert)},
        {"key", or_empty(server.priv_key)},
        {"securityMode", server.security_type},
        {"securityPolicy", server.security_policy},
        {"timeoutMs", time_limit_ms},
    };
    // Texts from the host are 8-bit; never fail on bytes that are not UTF-8.
    return request.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Answer Parse_Answer(std::string_view text) {
    Answer answer;
    // The answer is the last line; anything a package printed before it is not.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // For output consisting of a warning, a newline and then {"ok":true} with CR and LF, the
    // trailing CR and LF go first, then everything up to the last newline, leaving {"ok":true}.
    const auto eol = text.rfind('\n');
    if (eol != std::string_view::npos) {
        text.remove_prefix(eol + 1);
    }
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        answer.error = "The OPC UA browse program gave no readable answer";
        return answer;
    }
    const auto ok = j.find("ok");
    // A missing or non-boolean ok counts as a failure; the program's own error text is used when
    // it gives one.
    if (ok == j.end() || !ok->is_boolean() || !ok->get<bool>()) {
        answer.error = text_of(j, "error");
        if (answer.error.empty()) {
            answer.error = "The OPC UA server could not be browsed";
        }
        return answer;
    }
    const auto list = j.find("variables");
    // A successful answer without a variables array yields no variables and no error.
    if (list == j.end() || !list->is_array()) {
        return answer;
    }
    for (const auto& entry : *list) {
        Variable v;
        // Unreadable entries are skipped silently, so the list may be shorter than the array.
        if (parse_variable(entry, v)) {
            answer.variables.push_back(std::move(v));
        }
    }
    return answer;
}

opcua_structure Record_Of(const Variable& v) {
    // Value-initialisation sets every field not copied below to zero.
    opcua_structure r{};
    r.nameSpaceIndex = v.nameSpaceIndex;
    r.identifierType = v.identifierType;
    r.numeric = v.numeric;
    r.stringname = v.stringname.c_str();
    r.stringLength = static_cast<std::uint32_t>(v.stringname.size());
    r.guide1 = v.guide1;
    r.guide2 = v.guide2;
    r.guide3 = v.guide3;
    std::copy(v.guide4.begin(), v.guide4.end(), std::begin(r.guide4));
    // Lengths are stored beside the pointers, so a byte string containing zero bytes keeps its
    // full length.
    r.byteString = v.byteString.data();
    r.byteStringLength = static_cast<std::uint32_t>(v.byteString.size());
    r.displayName = v.displayName.c_str();
    r.displayNameLength = static_cast<std::uint32_t>(v.displayName.size());
    r.dataType = v.dataType;
    r.accessLevel = v.accessLevel;
    return r;
}

}  // namespace opc_ua_search
