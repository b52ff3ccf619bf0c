/*
 * Reads an EDS text into an EdsDevice: the identity numbers of its [Device] section and the
 * connections of its [Connection Manager] section. Read_EDS_Text walks the lines from Eds_Lines,
 * passing [Device] lines to read_identity and collecting each "Connection..." entry with its
 * continuation lines until the next entry or section closes it. Decode_Connection splits a closed
 * entry, reads the header formats from its second field and hands its fifteenth field to
 * Decode_Conn_Path, which parses the hex path bytes into instances and connection points. Entries
 * that fail to decode are dropped and the rest are numbered from 1. The remaining functions format
 * the device and its connections as display text.
 */
#include "readers/eds_reader.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <system_error>

#include "common/number.h"
#include "readers/eds_text.h"

namespace core::readers {

namespace {

// Identity keys of the [Device] section, searched in this order on the upper-cased line.
enum class IdentityField { VendCode, ProdType, ProdCode, MajRev, MinRev };
// read_identity takes the first key of kIdentityKeys found on a line and stops, so a line holding
// two keys sets only the one listed earlier. Keys match as substrings and need the blank before
// "=", so "VendCode=5" is not read.
struct IdentityKey {
    std::string_view key;
    IdentityField field;
};
constexpr std::array<IdentityKey, 5> kIdentityKeys = {{
    {"VENDCODE =", IdentityField::VendCode},
    {"PRODTYPE =", IdentityField::ProdType},
    {"PRODCODE =", IdentityField::ProdCode},
    {"MAJREV =", IdentityField::MajRev},
    {"MINREV =", IdentityField::MinRev},
}};

// Logical segment types of a connection path and the size of their value in bytes.
struct SegmentKind {
    std::uint8_t code;
    bool instance;  // instance segment, else connection point
    // Value width in bytes (1, 2 or 4); segment_value aligns widths 2 and 4.
    std::size_t width;
};
constexpr std::array<SegmentKind, 6> kSegments = {{
    {0x24, true, 1},
    {0x25, true, 2},
    {0x26, true, 4},
    {0x2C, false, 1},
    {0x2D, false, 2},
    {0x2E, false, 4},
}};

// Class segment codes and where the segment after them starts.
constexpr std::array<std::pair<std::uint8_t, std::size_t>, 3> kClassSegments = {{
    {0x20, 2},
    {0x21, 4},
    {0x22, 8},
}};

// Returns nullptr for any byte not listed in kSegments; find_segment skips such bytes and
// Decode_Conn_Path treats them as "no instance segment".
const SegmentKind* segment_kind(std::uint8_t code) {
    const auto* it = std::find_if(kSegments.begin(), kSegments.end(),
                                  [code](const SegmentKind& k) { return k.code == code; });
    return it == kSegments.end() ? nullptr : it;
}

struct SegmentValue {
    std::uint32_t value;
    // Callers resume their search at last + 1.
    std::size_t last;  // position of the value's last byte
};

// The value of the segment at `pos`: 16-bit values start at an even offset, 32-bit values at a
// multiple of 4 (pad bytes skipped), little-endian. Nothing when the path ends before it does.
std::optional<SegmentValue> segment_value(const std::vector<std::uint8_t>& path, std::size_t pos,
                                          std::size_t width) {
    // Alignment counts from the start of the whole path, not from the segment code. Width 4 at pos
    // 5 starts at 6, rounds up to 8 and reads bytes 8..11 (last 11); width 2 at pos 2 moves from 3
    // to 4.
    std::size_t start = pos + 1;
    if (width == 2 && start % 2 != 0) {
        ++start;
    } else if (width == 4) {
        start = (start + 3) / 4 * 4;
    }
    if (start + width > path.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(path[start + i]) << (8 * i);
    }
    return SegmentValue{value, start + width - 1};
}

// Position of the next segment from `from` on whose kind passes `accept` and that has at least
// one byte after it.
template <typename Accept>
std::optional<std::size_t> find_segment(const std::vector<std::uint8_t>& path, std::size_t from,
                                        Accept accept) {
    // The condition q + 1 < size requires at least one byte after the code. Bytes that are not
    // segment codes, including pad bytes, are stepped over.
    for (std::size_t q = from; q + 1 < path.size(); ++q) {
        const SegmentKind* kind = segment_kind(path[q]);
        if (kind != nullptr && accept(*kind)) {
            return q;
        }
    }
    return std::nullopt;
}

// The whole token must be hex digits with no "0x" prefix, because from_chars stops at the "x" and
// ptr then differs from end. An empty token and a value above 255 are also rejected.
std::optional<std::uint8_t> hex_byte(std::string_view token) {
    unsigned value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value, 16);
    if (token.empty() || ec != std::errc{} || ptr != end || value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// The path bytes of a path field; nothing when there are more than kEdsPathSize.
std::optional<std::vector<std::uint8_t>> path_bytes(std::string_view field) {
    // Bytes up to 32 and double quotes separate tokens, and quotes inside a token are dropped, so
    // `"20 04 24 01"` gives four bytes. Tokens that are not hex bytes are skipped without error.
    std::vector<std::uint8_t> path;
    std::string_view rest = field;
    while (!rest.empty()) {
        std::size_t i = 0;
        while (i < rest.size() && (static_cast<unsigned char>(rest[i]) <= 32 || rest[i] == '"')) {
            ++i;
        }
        std::size_t j = i;
        std::string token;
        while (j < rest.size() && static_cast<unsigned char>(rest[j]) > 32) {
            if (rest[j] != '"') {
                token += rest[j];
            }
            ++j;
        }
        rest.remove_prefix(j);
        if (const auto byte = hex_byte(token)) {
            if (path.size() == kEdsPathSize) {
                return std::nullopt;
            }
            path.push_back(*byte);
        }
    }
    return path;
}

// Always "0x" and two upper-case digits, e.g. 10 gives "0x0A".
std::string hex2(std::uint8_t byte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
}

// Only a..z are upper-cased, so every index in `upper` also fits `line`. The value is read from
// the original line after the key, up to ";", with Eds_Int defaulting to 0. The casts keep only
// the low 16 or 8 bits.
void read_identity(std::string_view line, EdsDevice& device) {
    std::string upper(line);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    for (const auto& [key, field] : kIdentityKeys) {
        const auto pos = upper.find(key);
        if (pos == std::string::npos) {
            continue;
        }
        std::string_view value = line.substr(pos + key.size());
        value = value.substr(0, value.find(';'));
        const std::int64_t number = Eds_Int(value, 0);
        switch (field) {
            case IdentityField::VendCode:
                device.VendCode = static_cast<std::uint16_t>(number);
                break;
            case IdentityField::ProdType:
                device.ProdType = static_cast<std::uint16_t>(number);
                break;
            case IdentityField::ProdCode:
                device.ProdCode = static_cast<std::uint16_t>(number);
                break;
            case IdentityField::MajRev:
                device.MajRev = static_cast<std::uint8_t>(number);
                break;
            case IdentityField::MinRev:
                device.MinRev = static_cast<std::uint8_t>(number);
                break;
        }
        return;
    }
}

}  // namespace

// The path needs at least six bytes, and its first byte must be a class code; kClassSegments gives
// where the segment after it starts. Example 20 04 24 01 2C 65 2C 64: the instance is 1 (last 3),
// the O->T point is found at 4 and reads 101, and the next segment is a point at 6 that reads 100
// for T->O, so InstanceTO stays 1.
bool Decode_Conn_Path(std::string_view path_field, TConnData& conn) {
    const auto decoded = path_bytes(path_field);
    if (!decoded || decoded->size() < 6) {
        return false;
    }
    const std::vector<std::uint8_t>& path = *decoded;
    const auto* cls = std::find_if(kClassSegments.begin(), kClassSegments.end(),
                                   [&](const auto& c) { return c.first == path[0]; });
    if (cls == kClassSegments.end()) {
        return false;
    }
    std::size_t pos = cls->second;

    // The instance: without an instance segment the instance is 1 and the search for the
    // connection point starts right after the class code.
    const SegmentKind* kind = pos < path.size() ? segment_kind(path[pos]) : nullptr;
    std::uint32_t instance = 1;
    if (kind != nullptr && kind->instance) {
        const auto value = segment_value(path, pos, kind->width);
        if (!value) {
            return false;
        }
        instance = value->value;
        pos = value->last;
    } else {
        pos = 1;
    }
    // Both directions start with the same instance; InstanceTO changes only when a second instance
    // segment follows.
    conn.InstanceOT = instance;
    conn.InstanceTO = instance;

    const auto is_point = [](const SegmentKind& k) { return !k.instance; };
    const auto point_at = [&](std::size_t from) -> std::optional<SegmentValue> {
        const auto q = find_segment(path, from, is_point);
        if (!q) {
            return std::nullopt;
        }
        return segment_value(path, *q, segment_kind(path[*q])->width);
    };

    // The first connection point after the instance, or after the class code when there is none,
    // is the O->T point.
    const auto point_ot = point_at(pos + 1);
    if (!point_ot) {
        return false;
    }
    conn.ConnPointOT = point_ot->value;
    pos = point_ot->last;

    // Whatever segment comes next decides the T->O side. An instance segment brings its own
    // instance and then needs a further point, while a point on its own reuses the first instance.
    const auto next = find_segment(path, pos + 1, [](const SegmentKind&) { return true; });
    if (!next) {
        return false;
    }
    const SegmentKind* next_kind = segment_kind(path[*next]);
    if (next_kind->instance) {
        const auto value = segment_value(path, *next, next_kind->width);
        if (!value) {
            return false;
        }
        conn.InstanceTO = value->value;
        const auto point_to = point_at(value->last + 1);
        if (!point_to) {
            return false;
        }
        conn.ConnPointTO = point_to->value;
    } else {
        const auto value = segment_value(path, *next, next_kind->width);
        if (!value) {
            return false;
        }
        conn.ConnPointTO = value->value;
    }
    return true;
}

// At least 15 fields and a numeric second field are required. Bits 8..10 and 12..14 of that field
// give the header formats: 0x0402 gives 4 and 0, which both display as "Default". Fields 0 and
// 2..9 are not read.
std::optional<TConnData> Decode_Connection(std::string_view entry) {
    const auto fields = Split_Conn_Fields(entry);
    if (fields.size() < 15) {
        return std::nullopt;
    }
    if (!Is_Eds_Int(fields[1])) {
        return std::nullopt;
    }
    const auto params = static_cast<std::uint64_t>(Eds_Int(fields[1], 0));
    TConnData conn;
    conn.DimHeaderOT = static_cast<std::uint8_t>((params >> 8) & 7);
    conn.DimHeaderTO = static_cast<std::uint8_t>((params >> 12) & 7);
    conn.TargetConfSize = std::string(Trim(fields[10]));
    conn.TargetConfFormat = std::string(Trim(fields[11]));
    conn.ConnName = std::string(Trim(fields[12]));
    conn.HelpStr = std::string(Trim(fields[13]));
    if (!Decode_Conn_Path(fields[14], conn)) {
        return std::nullopt;
    }
    // ConnIndex is left for the caller, which numbers only the connections it keeps.
    conn.NumClass = 0;
    return conn;
}

// Any line starting with "[", or containing either section name anywhere, switches the section and
// first closes the open entry. Inside the connection section, a line starting with "Connection"
// opens an entry from the text after "=". A line without "=" is appended to the open entry with no
// separator, and other lines are ignored.
EdsDevice Read_EDS_Text(std::string_view text) {
    enum class Section { None, Device, Connections };
    EdsDevice device;
    Section section = Section::None;
    std::optional<std::string> entry;  // connection entry being collected

    const auto finish_entry = [&] {
        if (entry) {
            if (auto conn = Decode_Connection(*entry)) {
                // Numbering counts only the connections kept, so dropped entries leave no gaps.
                conn->ConnIndex = static_cast<std::int32_t>(device.List_Conn.size() + 1);
                device.List_Conn.push_back(std::move(*conn));
            }
            entry.reset();
        }
    };

    for (const std::string_view line : Eds_Lines(text)) {
        if (line.empty()) {
            continue;
        }
        const bool starts_device = line.find("[Device]") != std::string_view::npos;
        const bool starts_connections = line.find("[Connection Manager]") != std::string_view::npos;
        if (starts_device || starts_connections || line.front() == '[') {
            finish_entry();
            section = starts_device        ? Section::Device
                      : starts_connections ? Section::Connections
                                           : Section::None;
            continue;
        }
        if (section == Section::Device) {
            read_identity(line, device);
        } else if (section == Section::Connections) {
            const auto equals = line.find('=');
            if (line.starts_with("Connection")) {
                finish_entry();
                entry.emplace(equals == std::string_view::npos ? std::string_view{}
                                                               : line.substr(equals + 1));
            } else if (equals == std::string_view::npos && entry) {
                *entry += line;
            }
        }
    }
    // Closes the entry still open at the end of the text.
    finish_entry();
    return device;
}

// If Read_Text_File reports an error, the device is reset to its defaults. The file name is always
// set, and the error text is returned (empty on success).
std::string Read_EDS_File(const std::filesystem::path& file, EdsDevice& device) {
    std::string bytes;
    std::string error = Read_Text_File(file, bytes);
    device = error.empty() ? Read_EDS_Text(bytes) : EdsDevice{};
    device.EDS_FileName = file.string();
    return error;
}

// When every identity number is zero the text is empty. Otherwise it lists eight bytes, with the
// 16-bit values low byte first and MajRev with its top bit set: VendCode 1, ProdType 12, ProdCode
// 3, MajRev 2 and MinRev 1 give "0x01, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x82, 0x01".
std::string Electronic_Key_Text(const EdsDevice& d) {
    if (d.VendCode == 0 && d.ProdType == 0 && d.ProdCode == 0 && d.MajRev == 0 && d.MinRev == 0) {
        return {};
    }
    const std::array<std::uint8_t, 8> key = {
        static_cast<std::uint8_t>(d.VendCode & 0xFF), static_cast<std::uint8_t>(d.VendCode >> 8),
        static_cast<std::uint8_t>(d.ProdType & 0xFF), static_cast<std::uint8_t>(d.ProdType >> 8),
        static_cast<std::uint8_t>(d.ProdCode & 0xFF), static_cast<std::uint8_t>(d.ProdCode >> 8),
        static_cast<std::uint8_t>(d.MajRev | 0x80),   d.MinRev,
    };
    std::string text;
    for (const std::uint8_t byte : key) {
        if (!text.empty()) {
            text += ", ";
        }
        text += hex2(byte);
    }
    return text;
}

// Format 4 shows as "Default"; any other value shows as its number.
std::string Dim_Header_OT_Text(std::uint8_t format) {
    return format == 4 ? "Default" : std::to_string(format);
}

// Unlike the O->T side, it is format 0 that shows as "Default" here.
std::string Dim_Header_TO_Text(std::uint8_t format) {
    return format == 0 ? "Default" : std::to_string(format);
}

// Nine cells in a fixed order. The first is rebuilt from ConnIndex, so it reflects the order of
// kept connections rather than the entry's key in the file.
std::array<std::string, 9> Conn_Row_Texts(const TConnData& conn) {
    return {"Connection" + std::to_string(conn.ConnIndex),
            conn.ConnName,
            conn.HelpStr,
            std::to_string(conn.InstanceOT),
            std::to_string(conn.ConnPointOT),
            std::to_string(conn.InstanceTO),
            std::to_string(conn.ConnPointTO),
            Dim_Header_OT_Text(conn.DimHeaderOT),
            Dim_Header_TO_Text(conn.DimHeaderTO)};
}

}  // namespace core::readers
