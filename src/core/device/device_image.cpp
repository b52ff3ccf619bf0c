/*
 * Compiles the converter's two memory banks from built-in defaults, the ParGen.xml keys and the
 * LoRaWAN rule sections, and saves them as files. Compile_Device_Image writes the defaults first
 * and lets the parameters overwrite them. It then writes the fixed load and table addresses,
 * builds the uplink and downlink tables, and computes the bank-1 checksum last, because that sum
 * covers every earlier bank-1 byte. Keys reads each parameter on its own, so a missing or
 * malformed key falls back to its own default without affecting any other. Multi-byte fields are
 * stored little-endian and keep only the low bits of their value.
 */
#include "device/device_image.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/project_file.h"
#include "common/xml.h"
#include "device/image_pair.h"
#include "lorawan/lorawan_rules.h"

namespace core::device {

namespace {

using Bytes = std::span<std::uint8_t>;

// The writers keep only the low bits: put_u16 of 70000 stores 0x1170 as bytes 70 11. None of them
// check bounds, so the offset must fit the span.
void put_u8(Bytes rec, std::size_t at, std::uint64_t v) {
    rec[at] = static_cast<std::uint8_t>(v);
}

void put_u16(Bytes rec, std::size_t at, std::uint64_t v) {
    rec[at] = static_cast<std::uint8_t>(v);
    rec[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(Bytes rec, std::size_t at, std::uint64_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        rec[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Trims first, then upper-cases byte by byte, so " eu868 " compares equal to "EU868".
std::string upper_trimmed(std::string_view text) {
    std::string s(Trim(text));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A whole decimal number (sign allowed) of any size; its low bits are kept by the field.
std::optional<std::int64_t> decimal(std::string_view text) {
    // The leading plus is dropped because from_chars accepts only a minus sign. "+7" gives 7 and
    // "-1" gives -1, while "", "+", " 7" and "7x" give nothing.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return v;
}

// The keys of ParGen.xml, each read on its own.
class Keys {
public:
    explicit Keys(pugi::xml_node root) : root_(root) {}

    // An element with no text gives an empty string, which differs from a missing element, which
    // gives nothing. The text is not trimmed.
    std::optional<std::string> Text(const char* key) const {
        const auto node = root_.child(key);
        if (!node) {
            return std::nullopt;
        }
        return std::string(node.text().get());
    }
    std::string Text_Or(const char* key, std::string_view dflt) const {
        return Text(key).value_or(std::string(dflt));
    }
    // A missing or unparsable value takes dflt. Negative values wrap in the cast, so "-1" written
    // with put_u8 becomes 0xFF.
    std::uint64_t Number(const char* key, std::int64_t dflt) const {
        const auto text = Text(key);
        const auto v = text ? decimal(*text) : std::nullopt;
        return static_cast<std::uint64_t>(v.value_or(dflt));
    }
    // Only the exact text "1" is true; "true", " 1" and a missing key are all false.
    bool Flag(const char* key) const { return Text(key).value_or("") == "1"; }

    void Octets(Bytes rec, std::size_t at, const char* prefix,
                std::array<std::uint8_t, 4> dflt) const {
        // The keys are prefix1 to prefix4, for example Ethernet_IP1 to Ethernet_IP4, and each one
        // falls back to its own default octet.
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string key = prefix + std::to_string(i + 1);
            put_u8(rec, at + i, Number(key.c_str(), dflt[i]));
        }
    }

    // Hexadecimal digits, left-padded with "0" to two per byte; a pair that is not hex
    // gives 0 and digits beyond the field are ignored.
    void Hex(Bytes rec, std::size_t at, std::size_t bytes, const char* key) const {
        // A missing key gives an all-zero field. In a 2-byte field, "ABC" is padded to "0ABC" and
        // stores 0A BC. A pair "1G" stores 0 because from_chars stops after the "1". In a 4-byte
        // field, "1122334455" stores 11 22 33 44.
        std::string digits = Text_Or(key, "");
        if (digits.size() < bytes * 2) {
            digits.insert(0, bytes * 2 - digits.size(), '0');
        }
        for (std::size_t i = 0; i < bytes; ++i) {
            unsigned v = 0;
            const char* p = digits.data() + 2 * i;
            const auto [ptr, ec] = std::from_chars(p, p + 2, v, 16);
            put_u8(rec, at + i, ec == std::errc{} && ptr == p + 2 ? v : 0);
        }
    }

private:
    pugi::xml_node root_;
};

// Names are matched after trimming and upper-casing, and the codes are stored as they stand.
constexpr std::pair<std::string_view, std::uint8_t> kRegions[] = {
    {"AS923", 0}, {"AU915", 1}, {"EU868", 5},        {"KR920", 6},
    {"IN865", 7}, {"US915", 8}, {"US915-HYBRID", 9},
};

std::uint8_t region_code(std::string_view text) {
    const std::string t = upper_trimmed(text);
    for (const auto& [name, code] : kRegions) {
        if (t == name) {
            return code;
        }
    }
    // An unknown or empty band gives 0, which is the same code as the first entry.
    return 0;
}

std::uint64_t data_rate(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    // Only the text before the first dash counts: "12 - anything" gives 12. Text with no dash, or
    // with a non-number before the dash, gives 0.
    const auto dash = text->find('-');
    if (dash == std::string::npos) {
        return 0;
    }
    return static_cast<std::uint64_t>(
        decimal(Trim(std::string_view(*text).substr(0, dash))).value_or(0));
}

// The low 8 bits of each character of the device name, up to 31 characters.
void device_name(Bytes rec, std::size_t at, std::string_view utf8) {
    // UTF-8 lead bytes are decoded by hand, so "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9. A
    // stray continuation byte counts as one character. At most 31 bytes are written, so the last
    // byte of the 32-byte span at 0x514 stays zero, since record_defaults never writes there.
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size() && n < 31;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else if (c >= 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xC0) {
            len = 2;
            cp = c & 0x1F;
        }
        // This loop stops at the end of the text, so a cut-off sequence uses only the bytes
        // present. The following i += len may then pass the size, which ends the outer loop.
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        rec[at + n++] = static_cast<std::uint8_t>(cp);
        i += len;
    }
}

// Runs before the parameters so that keys can overwrite these values. When ParGen is read,
// data_rate always rewrites bank-2 byte 0x03 (with 0 if the key is missing), so the default 6
// survives only when the file is not read. Bytes not named here stay zero from DeviceImage's value
// initialization.
void record_defaults(DeviceImage& image) {
    Bytes b1(image.bank1);
    put_u32(b1, 0x000, 250000);
    put_u32(b1, 0x004, 250000);
    put_u32(b1, 0x00C, 9600);
    const std::uint8_t ip[] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    std::copy(std::begin(ip), std::end(ip), b1.begin() + 0x028);
    put_u16(b1, 0x034, 10000);
    put_u16(b1, 0x036, 10001);
    put_u16(b1, 0x038, 10001);
    std::fill_n(b1.begin() + 0x1B4, 5, 8);
    put_u8(b1, 0x1B9, 8);
    std::fill_n(b1.begin() + 0x1BA, 2, 8);

    Bytes b2(image.bank2);
    put_u8(b2, 0x03, 6);
    put_u8(b2, 0x42, 1);
    put_u32(b2, 0x44, 1);
    put_u8(b2, 0x55, 5);
}

void compile_parameters(DeviceImage& image, const Keys& k) {
    Bytes b1(image.bank1);
    Bytes b2(image.bank2);
    // Copies five characters with no terminator.
    std::copy_n("1.001", 5, b1.begin() + 0x66C);

    device_name(b1, 0x514, k.Text_Or("Eth_Conn_Device_Name", ""));
    put_u16(b1, 0x4E8,
            (k.Flag("Eth_Conn_DHCP_Cable") ? 1 : 0) | (k.Flag("Eth_Conn_DHCP_WiFi") ? 2 : 0));
    // With DNS disabled, both address fields stay zero, because nothing earlier writes them.
    if (k.Flag("Eth_Conn_Enable_DNS")) {
        k.Octets(b1, 0x58C, "Eth_Conn_Primary_DNS", {8, 8, 8, 8});
        k.Octets(b1, 0x53C, "Eth_Conn_Secondary_DNS", {8, 8, 4, 4});
    }

    put_u8(b2, 0x00, region_code(k.Text_Or("LoRa_RF_Band", "")));
    put_u8(b2, 0x01, upper_trimmed(k.Text_Or("LoRa_Network_Type", "")) == "PUBLIC" ? 1 : 0);
    put_u8(b2, 0x40, k.Number("LoRa_Adaptive_DataRate", 0));
    put_u8(b2, 0x03, data_rate(k.Text("LoRa_DataRate")));
    // Unlike the other choices, this one is compared exactly, with no trimming or upper-casing.
    put_u8(b2, 0x41, k.Text_Or("LoRa_Transmission_Type", "") == "Confirmed" ? 1 : 0);
    put_u8(b2, 0x42, k.Number("LoRa_Payload_Size", 1));
    k.Hex(b2, 0x08, 8, "LoRa_JoinEUI");
    put_u32(b2, 0x44, k.Number("LoRa_Transmit_Interval", 1));
    const bool otaa =
        upper_trimmed(k.Text_Or("LoRa_Activation_Method", "")) == "OVER-THE-AIR ACTIVATION [OTAA]";
    put_u8(b2, 0x02, otaa ? 1 : 0);
    // Only the fields of the chosen activation method are written; the other method's fields stay
    // zero.
    if (otaa) {
        k.Hex(b2, 0x30, 16, "LoRa_Application_Key");
    } else {
        k.Hex(b2, 0x04, 4, "LoRa_Device_Address");
        k.Hex(b2, 0x10, 16, "LoRa_Network_Session_Key");
        k.Hex(b2, 0x20, 16, "LoRa_Application_Session_Key");
    }
    // Compile_Device_Image reads this byte at 0x43 back to decide whether table ports come from
    // the rules.
    put_u8(b2, 0x43, upper_trimmed(k.Text_Or("LoRa_FPort", "")) == "VARIABLE" ? 1 : 0);
    put_u8(b2, 0x54, k.Number("LoRa_Frequency_SubBand", 1));
    put_u8(b2, 0x55, k.Number("LoRa_LNCHECK", 5));

    // These are fixed values written whatever the keys say.
    put_u32(b1, 0x1A4, 19200);
    put_u8(b1, 0x1AD, 0);
    put_u8(b1, 0x1B3, 1);
    put_u8(b1, 0x1B9, 8);

    k.Octets(b1, 0x028, "Ethernet_IP", {192, 168, 0, 10});
    k.Octets(b1, 0x02C, "Ethernet_SM", {255, 255, 255, 0});
    k.Octets(b1, 0x030, "Ethernet_GAT", {192, 168, 0, 1});
    // Without the enable flag, the gateway becomes FF FF FF FF, replacing whatever the
    // Ethernet_GAT keys gave.
    if (!k.Flag("Ethernet_EN_GAT")) {
        std::fill_n(b1.begin() + 0x030, 4, 0xFF);
    }

    put_u8(b1, 0x081, k.Number("PROFIBUS_ID_Device", 10));
    put_u32(b1, 0x078, k.Number("PROFINET_NB_IN", 244));
    put_u32(b1, 0x074, k.Number("PROFINET_NB_OUT", 244));
}

// A missing attribute, or one that is not a whole decimal number, gives dflt.
std::uint64_t attribute_number(pugi::xml_node row, const char* name, std::int64_t dflt) {
    const auto attr = row.attribute(name);
    return static_cast<std::uint64_t>((attr ? decimal(attr.value()) : std::nullopt).value_or(dflt));
}

// A missing attribute yields an empty value and so counts as no; "y" and " Y " count as yes.
bool attribute_yes(pugi::xml_node row, const char* name) {
    return upper_trimmed(row.attribute(name).value()) == "Y";
}

// Fills one mapping table from the rules of a section; returns the number of entries.
int compile_table(Bytes table, pugi::xml_node section, bool uplink, bool variable_port) {
    // Each entry is 12 bytes: StartByte at 0, NumByte at 2, trigger bits at 4 and Time at 8
    // (uplink only), and the port at 5. Bytes 6 and 7 stay zero, and so do the uplink-only fields
    // in downlink entries.
    int count = 0;
    for (const auto row : section.children()) {
        // Non-element children such as comments are skipped. Once 256 entries are filled, later
        // rows are ignored, which keeps every write inside the 3072-byte span.
        if (row.type() != pugi::node_element || count == kMaxTableEntries) {
            continue;
        }
        // A disabled rule takes no slot, so the entries stay packed from the start of the table.
        if (!lorawan::Rule_Enabled(row)) {
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(count) * 12;
        put_u16(table, at, attribute_number(row, "StartByte", 0));
        put_u16(table, at + 2, attribute_number(row, "NumByte", 0));
        if (uplink) {
            // For example, OnChange=Y together with OnTimer=Y gives 1 | 4 = 5.
            put_u8(table, at + 4,
                   (attribute_yes(row, "OnChange") ? 1 : 0) |
                       (attribute_yes(row, "OnCMD") ? 2 : 0) |
                       (attribute_yes(row, "OnTimer") ? 4 : 0));
            put_u32(table, at + 8, attribute_number(row, "Time", 30));
        }
        // Without the variable-port flag every entry gets port 2; with the flag set, a missing
        // FPort also gives 2.
        put_u8(table, at + 5, variable_port ? attribute_number(row, "FPort", 2) : 2);
        ++count;
    }
    return count;
}

}  // namespace

DeviceImage Compile_Device_Image(const std::filesystem::path& pargen_file,
                                 const std::filesystem::path& rules_file) {
    DeviceImage image;
    // Defaults go first so that the parameters can overwrite them.
    record_defaults(image);
    // Callers refuse damaged files first (First_Damaged); here a file that is not read whole
    // gives its defaults like a missing one.
    if (pugi::xml_document doc; Read_Project_File(pargen_file, doc).state == FileState::Read) {
        compile_parameters(image, Keys(xml::Root(doc)));
    }
    Bytes b1(image.bank1);
    Bytes b2(image.bank2);
    // The load address and table addresses are written whether or not either file was read;
    // Check_Image compares exactly these words at 0x65C, 0x48 and 0x4C.
    put_u32(b1, 0x65C, kBank2LoadAddress);

    put_u32(b2, 0x48, kUplinkTableAddress);
    put_u32(b2, 0x4C, kDownlinkTableAddress);
    if (pugi::xml_document doc; Read_Project_File(rules_file, doc).state == FileState::Read) {
        const auto root = xml::Root(doc);
        // Read after compile_parameters has run. If ParGen was not read, this byte is still zero
        // and every port is fixed at 2.
        const bool variable = b2[0x43] == 1;
        // The uplink table fills 0x400..0xFFF and the downlink table 0x1000..0x1BFF, each holding
        // 256 entries of 12 bytes. Their counts go to 0x50 and 0x52 and stay zero when the rules
        // file is not read.
        put_u16(b2, 0x50,
                compile_table(b2.subspan(0x400, 256 * 12), root.child("LoRaWAN_Uplink"), true,
                              variable));
        put_u16(b2, 0x52,
                compile_table(b2.subspan(0x1000, 256 * 12), root.child("LoRaWAN_Downlink"), false,
                              variable));
    }
    // Computed last because the sum covers bytes 0..0x7FB written above; the checksum word sits
    // just past them.
    put_u32(b1, 0x7FC, Bank1_Checksum(image.bank1));
    return image;
}

std::uint32_t Bank1_Checksum(const std::array<std::uint8_t, kBank1Size>& bank1) {
    std::uint32_t sum = 0;
    // The sum is at most 2044 × 255 = 521220, so the 32-bit total cannot overflow.
    for (std::size_t i = 0; i < 0x7FC; ++i) {
        sum += bank1[i];
    }
    return sum;
}

std::string Save_Device_Image(const DeviceImage& image, const std::filesystem::path& project_path) {
    const auto bin = project_path / "bin";
    std::error_code ec;
    // The error code is not checked, so a failure to create the folder does not end the save here
    // by itself.
    std::filesystem::create_directories(bin, ec);
    // Views the bank bytes as characters without copying them; image outlives every use of the
    // views in this function.
    auto as_text = [](const auto& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // Both banks are written before either replaces its file, so a full disk changes nothing.
    // A process killed between the two renames, or before the record follows them, leaves
    // banks that no longer match their pair record, and the update refuses them.
    Staged_File bank1(bin / kBank1File, as_text(image.bank1));
    // Each failure returns at once with the file name in front, and no later step runs.
    if (!bank1.Failure().empty()) {
        return std::string(kBank1File) + ": " + bank1.Failure();
    }
    Staged_File bank2(bin / kBank2File, as_text(image.bank2));
    if (!bank2.Failure().empty()) {
        return std::string(kBank2File) + ": " + bank2.Failure();
    }
    if (auto failure = bank1.Commit(); !failure.empty()) {
        return std::string(kBank1File) + ": " + failure;
    }
    if (auto failure = bank2.Commit(); !failure.empty()) {
        return std::string(kBank2File) + ": " + failure;
    }
    // The pair record is written only after both banks are committed.
    if (auto failure = Write_File_Atomic(bin / kPairRecordFile, Pair_Record_Text(image));
        !failure.empty()) {
        return std::string(kPairRecordFile) + ": " + failure;
    }
    // An empty string means success.
    return {};
}

}  // namespace core::device
