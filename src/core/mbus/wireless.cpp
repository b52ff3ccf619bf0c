#include "mbus/wireless.h"

#include <algorithm>

namespace core::mbus {

namespace {

constexpr std::uint8_t kFiller = 0x2F;
constexpr std::size_t kCiPos = 10;
constexpr std::size_t kAflLengthPos = 14;  // CI 8C + 90: length of the authentication layer
constexpr std::size_t kAflStart = 15;      // the authentication layer's first field

// One row per CI layout; positions count from the datagram's first byte. For the layout with
// the authentication and fragmentation layer the positions add its length A (byte 14).
struct Layout_Row {
    std::uint8_t ci;
    std::size_t inner_pos;  // 0 when the layout has no inner CI
    std::uint8_t inner_ci;
    std::size_t cf_pos;
    std::size_t records_start;
    Plain_Rule rule;
    bool plus_afl_length;
    std::uint8_t afl_ci = 0;  // the transport header's CI after the authentication layer; 0: any
};

constexpr std::array<Layout_Row, 11> kLayouts = {{
    {0x7A, 0, 0, 13, 15, Plain_Rule::Mode0_Or_Mode5_Filler, false},
    {0x72, 0, 0, 21, 23, Plain_Rule::Mode0_Or_Filler, false},
    // An application layer without transport header, as meters send it without a link-layer
    // extension too.
    {0x78, 0, 0, 0, 11, Plain_Rule::Always, false},
    {0x8C, 13, 0x78, 0, 14, Plain_Rule::Always, false},
    {0x8C, 13, 0x7A, 16, 18, Plain_Rule::Mode0_Or_Mode5_Filler, false},
    {0x8C, 13, 0x72, 24, 26, Plain_Rule::Mode0_Or_Mode5_Filler, false},
    // The authentication layer followed by the long transport header (a radio adapter names the
    // meter there) or by the short one.
    {0x8C, 13, 0x90, 26, 29, Plain_Rule::Filler_Only, true, 0x72},
    {0x8C, 13, 0x90, 18, 21, Plain_Rule::Filler_Only, true},
    {0x8D, 19, 0x78, 0, 20, Plain_Rule::Always, false},
    {0x8D, 19, 0x7A, 22, 24, Plain_Rule::Mode0_Or_Mode5_Filler, false},
    {0x8D, 19, 0x72, 30, 32, Plain_Rule::Mode0_Or_Mode5_Filler, false},
}};

// A byte of the telegram, 0 beyond its end.
std::uint8_t at(std::span<const std::uint8_t> t, std::size_t i) {
    return i < t.size() ? t[i] : 0;
}

bool fillers_at(std::span<const std::uint8_t> t, std::size_t i) {
    return i + 1 < t.size() && t[i] == kFiller && t[i + 1] == kFiller;
}

std::uint32_t le32(std::span<const std::uint8_t> t, std::size_t i) {
    return std::uint32_t{at(t, i)} | std::uint32_t{at(t, i + 1)} << 8 |
           std::uint32_t{at(t, i + 2)} << 16 | std::uint32_t{at(t, i + 3)} << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> t, std::size_t i) {
    return static_cast<std::uint16_t>(at(t, i) | at(t, i + 1) << 8);
}

// Optional bytes of the mode-7 header between the configuration field extension and the
// ciphertext: one when bit 6 of the extension is set, four when bit 5 of the CF high byte is.
// The record area (and its 2F 2F check) starts where the ciphertext does.
std::size_t mode7_optional_bytes(std::span<const std::uint8_t> t, std::size_t cf_pos) {
    return ((at(t, cf_pos + 2) & 0x40) ? 1u : 0u) + ((at(t, cf_pos + 1) & 0x20) ? 4u : 0u);
}

// Bytes of the MAC by the authentication type (low nibble of the message control byte).
std::size_t mac_length(std::uint8_t authentication_type) {
    static constexpr std::array<std::uint8_t, 16> kLengths = {0,  0, 0, 2, 4, 8, 12, 16,
                                                              12, 0, 0, 0, 0, 0, 0,  0};
    return kLengths[authentication_type & 0x0F];
}

// Decrypts `count` bytes from `start` in place; false when they do not lie inside the telegram.
bool cbc_in_place(std::span<std::uint8_t> t, std::size_t start, std::size_t count,
                  const Aes_Key& key, const Aes_Block& iv, bool require_fillers) {
    // At most 15 blocks, as the configuration field counts them; decrypted on the stack so that
    // a telegram that fails the check is left as it was.
    std::array<std::uint8_t, 16 * 16> plain;
    if (start > t.size() || count > t.size() - start || count + 16 > plain.size()) {
        return false;
    }
    const auto cipher = std::span<const std::uint8_t>(t).subspan(start, count);
    if (!Aes128_Cbc_Decrypt_Into(key, iv, cipher, plain)) {
        return false;
    }
    if (require_fillers && !fillers_at(std::span(plain).first(count), 0)) {
        return false;
    }
    std::copy_n(plain.begin(), count, t.begin() + static_cast<long>(start));
    return true;
}

}  // namespace

bool Datagram_Is_Telegram(std::span<const std::uint8_t> datagram, TRadioModule module) {
    if (datagram.empty()) {
        return false;
    }
    const std::size_t extra = module == TRadioModule::rmTelit ? 3 : 1;
    return datagram.size() == std::size_t{datagram[0]} + extra;
}

std::int8_t Rssi_From_Byte(std::uint8_t b, TRadioModule module) {
    if (module == TRadioModule::rmTelit) {
        return static_cast<std::int8_t>(-static_cast<int>(b) - 2);
    }
    return static_cast<std::int8_t>(static_cast<std::int8_t>(b) / 2 + 1);
}

std::size_t Telegram_End(std::size_t datagram_size, TRadioModule module) {
    const std::size_t trailer = module == TRadioModule::rmTelit ? 2 : 1;
    return datagram_size > trailer ? datagram_size - trailer : 0;
}

std::optional<Telegram_Layout> Layout_Of(std::span<const std::uint8_t> t) {
    if (t.size() <= kCiPos) {
        return std::nullopt;
    }
    for (const auto& row : kLayouts) {
        if (t[kCiPos] != row.ci || (row.inner_pos != 0 && at(t, row.inner_pos) != row.inner_ci) ||
            (row.inner_pos != 0 && row.inner_pos >= t.size())) {
            continue;
        }
        const std::size_t shift = row.plus_afl_length ? at(t, kAflLengthPos) : 0;
        if (row.afl_ci != 0 && at(t, kAflStart + shift) != row.afl_ci) {
            continue;
        }
        const std::size_t cf_pos = row.cf_pos == 0 ? 0 : row.cf_pos + shift;
        const std::size_t optional = row.plus_afl_length ? mode7_optional_bytes(t, cf_pos) : 0;
        return Telegram_Layout{row.ci, row.inner_ci, cf_pos, row.records_start + shift + optional,
                               row.rule};
    }
    return std::nullopt;
}

bool Is_Plain(std::span<const std::uint8_t> t) {
    const auto layout = Layout_Of(t);
    // A transport header cut short cannot be read.
    if (!layout || (layout->cf_pos != 0 && layout->cf_pos + 1 >= t.size())) {
        return false;
    }
    const std::uint8_t mode = layout->cf_pos == 0 ? 0 : at(t, layout->cf_pos + 1) & 0x0F;
    const bool fillers = fillers_at(t, layout->records_start);
    switch (layout->rule) {
        case Plain_Rule::Always:
            return true;
        case Plain_Rule::Mode0_Or_Mode5_Filler:
            return mode == 0 || (mode == 5 && fillers);
        case Plain_Rule::Mode0_Or_Filler:
            return mode == 0 || fillers;
        case Plain_Rule::Filler_Only:
            return fillers;
    }
    return false;
}

Aes_Block Mode7_Kdf_Input(std::span<const std::uint8_t, 4> message_counter,
                          std::span<const std::uint8_t, 4> ident) {
    Aes_Block input{};
    input[0] = 0x00;  // derivation constant of the encryption key
    std::copy(message_counter.begin(), message_counter.end(), input.begin() + 1);
    std::copy(ident.begin(), ident.end(), input.begin() + 5);
    std::fill(input.begin() + 9, input.end(), std::uint8_t{0x07});
    return input;
}

Decrypt_Outcome Decrypt_Mode5(std::vector<std::uint8_t>& t, const Aes_Key& key) {
    if (at(t, kCiPos) != 0x8C || at(t, 13) != 0x7A || (at(t, 17) & 0x05) != 0x05 ||
        fillers_at(t, 18)) {
        return Decrypt_Outcome::Not_Tried;
    }
    Aes_Block iv{};
    std::copy(t.begin() + 2, t.begin() + 10, iv.begin());
    std::fill(iv.begin() + 8, iv.end(), t[14]);
    const std::size_t blocks = at(t, 16) >> 4;
    return cbc_in_place(t, 18, blocks * 16, key, iv, false) ? Decrypt_Outcome::Decrypted
                                                            : Decrypt_Outcome::Skipped;
}

Decrypt_Outcome Decrypt_Tpl_Mode5(std::span<std::uint8_t> t, const Aes_Key& key) {
    const std::uint8_t ci = at(t, kCiPos);
    const bool long_header = ci == 0x72;
    const std::size_t access = long_header ? 19 : 11;
    const std::size_t cf = access + 2;
    const std::size_t start = cf + 2;
    if ((ci != 0x7A && !long_header) || (at(t, cf + 1) & 0x1F) != 5 || fillers_at(t, start)) {
        return Decrypt_Outcome::Not_Tried;
    }
    // Manufacturer, identification number, version and device type, then the access number.
    Aes_Block iv{};
    if (long_header) {
        const std::size_t order[] = {15, 16, 11, 12, 13, 14, 17, 18};
        for (std::size_t i = 0; i < std::size(order); ++i) {
            iv[i] = t[order[i]];
        }
    } else {
        std::copy(t.begin() + 2, t.begin() + 10, iv.begin());
    }
    std::fill(iv.begin() + 8, iv.end(), t[access]);
    const std::size_t blocks = at(t, cf) >> 4;
    return cbc_in_place(t, start, blocks * 16, key, iv, false) ? Decrypt_Outcome::Decrypted
                                                               : Decrypt_Outcome::Skipped;
}

Decrypt_Outcome Decrypt_Mode7(std::vector<std::uint8_t>& t, const Aes_Key& key) {
    const std::size_t a = at(t, kAflLengthPos);
    const std::size_t tpl = kAflStart + a;
    // The short transport header, or the long one with the meter's own address.
    const bool long_header = at(t, tpl) == 0x72;
    const std::size_t cf = tpl + (long_header ? 11 : 3);
    if (at(t, kCiPos) != 0x8C || at(t, 13) != 0x90 || (at(t, tpl) != 0x7A && !long_header) ||
        (at(t, cf + 1) & 0x1F) != 7 || cf + 4 >= t.size() ||
        fillers_at(t, cf + 3 + mode7_optional_bytes(t, cf))) {
        return Decrypt_Outcome::Not_Tried;
    }
    // Authentication and fragmentation layer: only the message counter is used.
    std::size_t pos = kAflStart;
    const std::uint16_t fcl = le16(t, pos);
    pos += 2;
    std::uint8_t authentication_type = 0;
    if (fcl & 0x2000) {
        authentication_type = at(t, pos++) & 0x0F;
    }
    if (fcl & 0x0200) {
        pos += 2;
    }
    std::array<std::uint8_t, 4> counter{};
    if (fcl & 0x0800) {
        const std::uint32_t mcr = le32(t, pos);
        for (std::size_t i = 0; i < 4; ++i) {
            counter[i] = static_cast<std::uint8_t>(mcr >> (8 * i));
        }
        pos += 4;
    }
    if (fcl & 0x0400) {
        pos += mac_length(authentication_type);
    }
    if (fcl & 0x1000) {
        pos += 2;
    }
    // The layer's fields must end where its length says the transport header begins.
    if (pos != tpl) {
        return Decrypt_Outcome::Skipped;
    }
    const std::uint8_t cf_low = at(t, cf);
    const std::uint8_t cf_high = at(t, cf + 1);
    const std::uint8_t cfe = at(t, cf + 2);
    std::size_t cipher_start = cf + 3;
    // Optional fields after the extension; the ciphertext follows them.
    if (cfe & 0x40) {
        cipher_start += 1;
    }
    if (cf_high & 0x20) {
        cipher_start += 4;
    }
    // The key belongs to the meter: behind a radio adapter its number is the long header's.
    const std::size_t id = long_header ? tpl + 1 : 4;
    const std::array<std::uint8_t, 4> ident = {t[id], t[id + 1], t[id + 2], t[id + 3]};
    const Aes_Key derived = Aes_Cmac(key, Mode7_Kdf_Input(counter, ident));
    const std::size_t blocks = cf_low >> 4;
    return cbc_in_place(t, cipher_start, blocks * 16, derived, Aes_Block{}, true)
               ? Decrypt_Outcome::Decrypted
               : Decrypt_Outcome::Failed;
}

std::optional<std::size_t> Process_Datagram(wMBus_List& list,
                                            std::span<const std::uint8_t> datagram,
                                            TRadioModule module,
                                            std::chrono::system_clock::time_point now,
                                            const DecodeOptions& options) {
    if (!Datagram_Is_Telegram(datagram, module)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> t(datagram.begin(), datagram.begin() + static_cast<long>(Telegram_End(
                                                                         datagram.size(), module)));
    if (t.size() <= kCiPos) {
        return std::nullopt;
    }
    const std::int8_t rssi = Rssi_From_Byte(datagram.back(), module);
    const std::uint8_t ci = t[kCiPos];
    const bool link_address = ci == 0x7A || ci == 0x78 || ci == 0x8C || ci == 0x8D;
    const std::size_t ala = link_address ? 4 : 11;
    const auto ala_manufacturer = link_address ? le16(t, 2) : le16(t, 15);
    const auto ala_address = static_cast<std::int32_t>(le32(t, ala));
    const std::uint8_t ala_version = link_address ? t[8] : at(t, 17);
    const std::uint8_t ala_type = link_address ? t[9] : at(t, 18);

    auto found = std::find_if(list.begin(), list.end(), [&](const TSlave_wMBus& m) {
        return m.ALA_Manufacturer == ala_manufacturer && m.ALA_Address == ala_address &&
               m.ALA_Version == ala_version && m.ALA_DeviceType == ala_type;
    });
    std::size_t index = static_cast<std::size_t>(found - list.begin());
    if (found == list.end()) {
        TSlave_wMBus meter;
        meter.Message_Type = t[1];
        meter.LLA_Manufacturer = le16(t, 2);
        meter.LLA_Manu_str = Manufacturer_Letters(meter.LLA_Manufacturer);
        meter.LLA_Address = static_cast<std::int32_t>(le32(t, 4));
        meter.LLA_Version = t[8];
        meter.LLA_DeviceType = t[9];
        meter.ALA_Manufacturer = ala_manufacturer;
        meter.ALA_Manu_str = Manufacturer_Letters(ala_manufacturer);
        meter.ALA_Address = ala_address;
        meter.ALA_Version = ala_version;
        meter.ALA_DeviceType = ala_type;
        list.push_back(std::move(meter));
        index = list.size() - 1;
    } else if (found->Enable_Key) {
        Decrypt_Mode5(t, found->Key);
        if (Decrypt_Mode7(t, found->Key) == Decrypt_Outcome::Failed) {
            return index;
        }
    }

    auto& meter = list[index];
    meter.List_Var.clear();
    meter.DateTime = now;
    meter.RSSI = rssi;
    meter.Cripted = !Is_Plain(t);
    if (!meter.Cripted) {
        const auto layout = Layout_Of(t);
        const std::size_t start = std::min(layout->records_start, t.size());
        DecodeOptions wireless = options;
        wireless.wireless = true;
        Decode_Records(meter.List_Var, std::span<const std::uint8_t>(t).subspan(start), wireless);
    }
    return index;
}

}  // namespace core::mbus
