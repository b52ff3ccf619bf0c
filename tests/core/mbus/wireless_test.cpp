#include "mbus/wireless.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "mbus/crypto.h"
#include "mbus_test_util.h"

namespace {

using namespace core::mbus;
using Bytes = std::vector<std::uint8_t>;

const auto kNow = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);

// A datagram as the module delivers it (L set from the telegram's length): Telit appends a
// status byte and the RSSI byte; RadioCrafts appends the RSSI byte and counts it in L.
Bytes datagram(Bytes telegram, TRadioModule module, std::uint8_t rssi = 0x50) {
    telegram[0] = static_cast<std::uint8_t>(telegram.size() - 1);
    if (module == TRadioModule::rmTelit) {
        telegram.push_back(0x00);
    } else {
        telegram[0] = static_cast<std::uint8_t>(telegram[0] + 1);
    }
    telegram.push_back(rssi);
    return telegram;
}

Aes_Key key_of(const std::string& hex) {
    const auto bytes = test::Hex(hex);
    Aes_Key key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

std::vector<double> real_values(const TSlave_wMBus& meter) {
    std::vector<double> values;
    for (const auto& v : meter.List_Var) {
        if (v.Real_Wireless_Var) {
            values.push_back(std::strtod(v.ValueStr.c_str(), nullptr));
        }
    }
    return values;
}

TEST(MbusWireless, RssiOfBothModules) {
    EXPECT_EQ(Rssi_From_Byte(0x50, TRadioModule::rmTelit), -82);
    EXPECT_EQ(Rssi_From_Byte(0x00, TRadioModule::rmTelit), -2);
    EXPECT_EQ(Rssi_From_Byte(0xFF, TRadioModule::rmTelit), -1);  // -257 kept in 8 bits
    EXPECT_EQ(Rssi_From_Byte(0xA1, TRadioModule::rmRadioCrafts), -46);
    EXPECT_EQ(Rssi_From_Byte(0x03, TRadioModule::rmRadioCrafts), 2);
    EXPECT_EQ(Rssi_From_Byte(0x80, TRadioModule::rmRadioCrafts), -63);
}

TEST(MbusWireless, DatagramLengthByModule) {
    Bytes d = test::Hex("0F 44 2D 2C 78 56 34 12 01 07 8C 20 01 78 01 13 05 00 50");
    EXPECT_FALSE(Datagram_Is_Telegram(d, TRadioModule::rmTelit));
    d[0] = 0x10;
    EXPECT_TRUE(Datagram_Is_Telegram(d, TRadioModule::rmTelit));
    EXPECT_FALSE(Datagram_Is_Telegram(d, TRadioModule::rmRadioCrafts));
    d[0] = 0x12;
    EXPECT_TRUE(Datagram_Is_Telegram(d, TRadioModule::rmRadioCrafts));
    EXPECT_FALSE(Datagram_Is_Telegram({}, TRadioModule::rmTelit));
    // Longer than any L allows, and longer than the 2051-byte answer buffer.
    wMBus_List list;
    Bytes huge(5000, 0xFF);
    EXPECT_FALSE(Process_Datagram(list, huge, TRadioModule::rmTelit, kNow).has_value());
    huge[0] = 0x02;  // too short to hold a CI field
    EXPECT_FALSE(
        Process_Datagram(list, Bytes(huge.begin(), huge.begin() + 5), TRadioModule::rmTelit, kNow)
            .has_value());
    EXPECT_TRUE(list.empty());
}

struct ClassCase {
    const char* telegram;  // without the module's trailer
    bool plain;
    std::size_t records;
};

TEST(MbusWireless, ClassificationByCi) {
    const ClassCase cases[] = {
        // CI 7A: mode 0 plain; mode 5 plain only when the data starts with 2F 2F.
        {"13 44 2D 2C 78 56 34 12 01 07 7A 01 00 00 00 01 13 05 2F 2F", true, 1},
        {"13 44 2D 2C 78 56 34 12 01 07 7A 01 00 10 05 2F 2F 01 13 05", true, 1},
        {"13 44 2D 2C 78 56 34 12 01 07 7A 01 00 10 05 01 13 05 2F 2F", false, 0},
        // CI 72: long header; filler data is plain whatever the mode.
        {"1B 44 2D 2C 78 56 34 12 01 07 72 11 11 11 11 2D 2C 02 07 01 00 10 07 2F 2F 01 13 05",
         true, 1},
        {"1B 44 2D 2C 78 56 34 12 01 07 72 11 11 11 11 2D 2C 02 07 01 00 10 05 01 13 05 2F 2F",
         false, 0},
        // CI 78 on its own: an application layer without transport header.
        {"0D 44 2D 2C 78 56 34 12 01 07 78 01 13 05", true, 1},
        // CI 8C with inner CI 78, 7A and 72.
        {"10 44 2D 2C 78 56 34 12 01 07 8C 20 01 78 01 13 05", true, 1},
        {"16 44 2D 2C 78 56 34 12 01 07 8C 20 01 7A 01 00 00 00 01 13 05", true, 1},
        {"16 44 2D 2C 78 56 34 12 01 07 8C 20 01 7A 01 00 10 07 2F 2F 01", false, 0},
        {"1E 44 2D 2C 78 56 34 12 01 07 8C 20 01 72 11 11 11 11 2D 2C 02 07 01 00 10 05 2F 2F 01 "
         "13 05",
         true, 1},
        // CI 8C with the authentication layer (length 2) and then the long transport header.
        {"23 44 2D 2C 78 56 34 12 01 07 8C 20 01 90 02 00 00 72 11 11 11 11 2D 2C 02 07 01 00 10 "
         "07 10 2F 2F 01 13 05",
         true, 1},
        {"23 44 2D 2C 78 56 34 12 01 07 8C 20 01 90 02 00 00 72 11 11 11 11 2D 2C 02 07 01 00 10 "
         "07 10 01 13 05 2F 2F",
         false, 0},
        // CI 8D with inner CI 78 and 7A.
        {"16 44 2D 2C 78 56 34 12 01 07 8D 20 01 00 00 00 00 00 00 78 01 13 05", true, 1},
        {"1A 44 2D 2C 78 56 34 12 01 07 8D 20 01 00 00 00 00 00 00 7A 01 00 00 00 01 13 05", true,
         1},
        // Any other CI is encrypted.
        {"10 44 2D 2C 78 56 34 12 01 07 A0 20 01 78 01 13 05", false, 0},
        // A header cut short is encrypted, never read past the telegram.
        {"0C 44 2D 2C 78 56 34 12 01 07 7A 01 00", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.telegram);
        for (const auto module : {TRadioModule::rmTelit, TRadioModule::rmRadioCrafts}) {
            wMBus_List list;
            const auto index =
                Process_Datagram(list, datagram(test::Hex(c.telegram), module), module, kNow);
            ASSERT_TRUE(index.has_value());
            const auto& meter = list[*index];
            EXPECT_EQ(meter.Cripted, !c.plain);
            std::size_t real = 0;
            for (const auto& v : meter.List_Var) {
                real += v.Real_Wireless_Var ? 1 : 0;
            }
            EXPECT_EQ(real, c.records);
        }
    }
}

TEST(MbusWireless, MeterMatchingByApplicationAddress) {
    wMBus_List list;
    const auto first = test::Hex(
        "1B 44 2D 2C 78 56 34 12 01 07 72 11 11 11 11 2D 2C 02 07 01 00 00 00 01 13 05 01 13 06");
    auto index = Process_Datagram(list, datagram(first, TRadioModule::rmTelit, 0x50),
                                  TRadioModule::rmTelit, kNow);
    ASSERT_EQ(index, 0u);
    EXPECT_EQ(list[0].ALA_Address, 0x11111111);
    EXPECT_EQ(list[0].ALA_Version, 2);
    EXPECT_EQ(list[0].LLA_Address, 0x12345678);
    EXPECT_EQ(list[0].LLA_Manu_str, "KAM");
    EXPECT_EQ(list[0].Message_Type, 0x44);
    EXPECT_EQ(list[0].RSSI, -82);
    EXPECT_TRUE(list[0].Enable);
    EXPECT_FALSE(list[0].Enable_Key);
    EXPECT_EQ(list[0].RadioCrafts_Ind_Tab_Decript, -1);
    EXPECT_EQ(list[0].List_Var.size(), 2u);
    // Another radio (link layer) carrying the same meter: the same entry, link layer unchanged.
    auto second = first;
    second[1] = 0x46;
    second[4] = 0x99;
    second.resize(second.size() - 3);
    const auto later = kNow + std::chrono::seconds(5);
    index = Process_Datagram(list, datagram(second, TRadioModule::rmTelit, 0x40),
                             TRadioModule::rmTelit, later);
    ASSERT_EQ(index, 0u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Message_Type, 0x44);
    EXPECT_EQ(list[0].LLA_Address, 0x12345678);
    EXPECT_EQ(list[0].RSSI, -66);
    EXPECT_EQ(list[0].DateTime, later);
    EXPECT_EQ(list[0].List_Var.size(), 1u);
    // Another version is another meter.
    auto third = first;
    third[17] = 0x03;
    EXPECT_EQ(
        Process_Datagram(list, datagram(third, TRadioModule::rmTelit), TRadioModule::rmTelit, kNow),
        1u);
}

TEST(MbusWireless, Mode7KeyDerivationInput) {
    const std::array<std::uint8_t, 4> counter = {0x01, 0x00, 0x00, 0x00};
    const std::array<std::uint8_t, 4> ident = {0x78, 0x56, 0x34, 0x12};
    const auto input = Mode7_Kdf_Input(counter, ident);
    const auto expected = test::Hex("00 01 00 00 00 78 56 34 12 07 07 07 07 07 07 07");
    EXPECT_EQ(Bytes(input.begin(), input.end()), expected);
}

TEST(MbusWireless, CmacAndCbc) {
    // RFC 4493 examples 1 and 2.
    const auto key = key_of("2B7E151628AED2A6ABF7158809CF4F3C");
    auto mac = Aes_Cmac(key, {});
    EXPECT_EQ(Bytes(mac.begin(), mac.end()), test::Hex("BB1D6929E95937287FA37D129B756746"));
    const auto message = test::Hex("6BC1BEE22E409F96E93D7E117393172A");
    mac = Aes_Cmac(key, message);
    EXPECT_EQ(Bytes(mac.begin(), mac.end()), test::Hex("070A16B46B4D4144F79BDD9DD04A287C"));
    // FIPS-197 / SP 800-38A CBC example, first block.
    const auto plain = Aes128_Cbc_Decrypt(key, key_of("000102030405060708090A0B0C0D0E0F"),
                                          test::Hex("7649ABAC8119B246CEE98E9B12E9197D"));
    EXPECT_EQ(plain.plain, message);
    EXPECT_EQ(Aes128_Cbc_Decrypt(key, {}, test::Hex("00 01 02")).error,
              "Invalid buffer size for decryption");
}

// Own telegrams encrypted under the all-zero key: mode 5 behind a short link-layer extension and
// mode 7 behind the authentication and fragmentation layer (message counter 1).
constexpr const char* kMode5 =
    "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D";
constexpr const char* kMode7 =
    "33442D2C7856341201078C2075900F002C250100000000000000000000007A7500100710FAD7A0A8E91969997F98"
    "DE3BEAF635DB";

TEST(MbusWireless, HostDecryptionOfKnownMetersOnly) {
    for (const char* hex : {kMode5, kMode7}) {
        SCOPED_TRACE(hex);
        const auto d = datagram(test::Hex(hex), TRadioModule::rmTelit);
        wMBus_List list;
        // A new meter is never decrypted.
        ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
        EXPECT_TRUE(list[0].Cripted);
        EXPECT_TRUE(list[0].List_Var.empty());
        list[0].Enable_Key = true;
        list[0].Key = Aes_Key{};
        ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
        EXPECT_FALSE(list[0].Cripted);
        const auto values = real_values(list[0]);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_DOUBLE_EQ(values[0], 0.01);
    }
}

TEST(MbusWireless, FailedMode7LeavesTheMeterAsItWas) {
    const auto d = datagram(test::Hex(kMode7), TRadioModule::rmTelit, 0x50);
    wMBus_List list;
    ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
    list[0].Enable_Key = true;
    list[0].Key = Aes_Key{};
    ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
    ASSERT_FALSE(list[0].Cripted);
    const auto records = list[0].List_Var;
    list[0].Key[0] = 1;  // wrong key: the plain text does not start with 2F 2F
    const auto later = kNow + std::chrono::seconds(1);
    const auto weaker = datagram(test::Hex(kMode7), TRadioModule::rmTelit, 0x60);
    ASSERT_EQ(Process_Datagram(list, weaker, TRadioModule::rmTelit, later), 0u);
    EXPECT_EQ(list[0].List_Var, records);
    EXPECT_EQ(list[0].DateTime, kNow);
    EXPECT_EQ(list[0].RSSI, -82);
    // A wrong mode-5 key is not detected by decryption: the telegram is classified encrypted.
    const auto d5 = datagram(test::Hex(kMode5), TRadioModule::rmTelit);
    wMBus_List list5;
    ASSERT_EQ(Process_Datagram(list5, d5, TRadioModule::rmTelit, kNow), 0u);
    list5[0].Enable_Key = true;
    list5[0].Key[0] = 1;
    ASSERT_EQ(Process_Datagram(list5, d5, TRadioModule::rmTelit, kNow), 0u);
    EXPECT_TRUE(list5[0].Cripted);
    EXPECT_TRUE(list5[0].List_Var.empty());
}

// One AES-128 block encrypted under `key` (CBC with a zero initial vector is this for one block).
Aes_Block encrypt_block(const Aes_Key& key, const Aes_Block& plain) {
    Aes_Block out{};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// A mode-7 telegram whose header carries the optional bytes after the configuration field
// extension (bit 6 of the extension: one byte; bit 5 of the CF high byte: four bytes). The
// ciphertext, and so the record area, begins after them.
TEST(MbusWireless, Mode7WithOptionalHeaderBytesIsReadAsPlain) {
    const Aes_Key key = key_of("000102030405060708090A0B0C0D0E0F");
    const std::array<std::uint8_t, 4> counter = {0x01, 0x00, 0x00, 0x00};
    const std::array<std::uint8_t, 4> ident = {0x78, 0x56, 0x34, 0x12};
    const Aes_Key derived = Aes_Cmac(key, Mode7_Kdf_Input(counter, ident));
    const Aes_Block plain = {0x2F, 0x2F, 0x0C, 0x13, 0x01, 0x00, 0x00, 0x00,
                             0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F};
    const Aes_Block cipher = encrypt_block(derived, plain);
    struct Case {
        std::uint8_t cf_high;
        std::uint8_t extension;
        Bytes optional;
    };
    for (const auto& c : {Case{0x07, 0x10, {}}, Case{0x07, 0x50, {0xAA}},
                          Case{0x27, 0x10, {0xBB, 0xBB, 0xBB, 0xBB}},
                          Case{0x27, 0x50, {0xAA, 0xBB, 0xBB, 0xBB, 0xBB}}}) {
        SCOPED_TRACE(c.optional.size());
        // Authentication and fragmentation layer with the message counter only (length 6).
        Bytes t = test::Hex("00 44 2D 2C 78 56 34 12 01 07 8C 20 75 90 06 00 08 01 00 00 00");
        for (const std::uint8_t b : {std::uint8_t{0x7A}, std::uint8_t{0x75}, std::uint8_t{0x00},
                                     std::uint8_t{0x10}, c.cf_high, c.extension}) {
            t.push_back(b);
        }
        t.insert(t.end(), c.optional.begin(), c.optional.end());
        t.insert(t.end(), cipher.begin(), cipher.end());
        const auto d = datagram(t, TRadioModule::rmTelit);
        wMBus_List list;
        ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
        EXPECT_TRUE(list[0].Cripted);
        list[0].Enable_Key = true;
        list[0].Key = key;
        ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
        EXPECT_FALSE(list[0].Cripted);
        EXPECT_EQ(real_values(list[0]), std::vector<double>{0.001});
    }
}

// Behind a radio adapter the authentication layer is followed by the long transport header with
// the meter's own address, and the key is derived from the meter's identification number there.
TEST(MbusWireless, Mode7BehindTheLongTransportHeader) {
    const Aes_Key key = key_of("000102030405060708090A0B0C0D0E0F");
    const std::array<std::uint8_t, 4> counter = {0x01, 0x00, 0x00, 0x00};
    const std::array<std::uint8_t, 4> meter_ident = {0x21, 0x43, 0x65, 0x87};
    const Aes_Key derived = Aes_Cmac(key, Mode7_Kdf_Input(counter, meter_ident));
    const Aes_Block plain = {0x2F, 0x2F, 0x0C, 0x13, 0x01, 0x00, 0x00, 0x00,
                             0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F};
    const Aes_Block cipher = encrypt_block(derived, plain);
    // The adapter's link-layer address, the layer with the message counter (length 6), then the
    // meter's address, access number, status, CF (mode 7, one block) and its extension.
    Bytes t = test::Hex(
        "00 44 2D 2C 78 56 34 12 01 37 8C 20 75 90 06 00 08 01 00 00 00 72 21 43 65 87 2D 2C 02 07 "
        "75 00 10 07 10");
    t.insert(t.end(), cipher.begin(), cipher.end());
    const auto d = datagram(t, TRadioModule::rmTelit);
    wMBus_List list;
    ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
    EXPECT_TRUE(list[0].Cripted);
    list[0].Enable_Key = true;
    list[0].Key = key;
    ASSERT_EQ(Process_Datagram(list, d, TRadioModule::rmTelit, kNow), 0u);
    EXPECT_FALSE(list[0].Cripted);
    EXPECT_EQ(real_values(list[0]), std::vector<double>{0.001});
}

// ---- Public telegrams with keys (read from the shared samples; GPL data, not copied here) ----

std::filesystem::path samples_file() {
    return std::filesystem::path(SAMPLES_DIR) / "mbus" / "wireless" / "telegrams.json";
}

nlohmann::json load_samples() {
    std::ifstream in(samples_file());
    return nlohmann::json::parse(in);
}

// The telegram without CRCs, cut to the length its L field gives.
Bytes sample_telegram(const nlohmann::json& entry) {
    const std::string hex =
        entry.contains("telegram_nocrc_hex") ? entry["telegram_nocrc_hex"] : entry["telegram_hex"];
    Bytes t = test::Hex(hex);
    t.resize(std::min<std::size_t>(t.size(), std::size_t{t[0]} + 1));
    return t;
}

// The radio module decrypts mode-5 telegrams with CI 7A and 72 itself once it holds the key
// (the initial vector from the transport header's address) and forwards the plain text.
Bytes module_decrypted(Bytes t, const Aes_Key& key) {
    const bool long_header = t[10] == 0x72;
    const std::size_t acc = long_header ? 19 : 11;
    const std::size_t cf = acc + 2;
    Aes_Block iv{};
    if (long_header) {
        const std::size_t order[] = {15, 16, 11, 12, 13, 14, 17, 18};
        for (std::size_t i = 0; i < 8; ++i) {
            iv[i] = t[order[i]];
        }
    } else {
        std::copy(t.begin() + 2, t.begin() + 10, iv.begin());
    }
    std::fill(iv.begin() + 8, iv.end(), t[acc]);
    const std::size_t start = cf + 2;
    const std::size_t count = static_cast<std::size_t>(t[cf] >> 4) * 16;
    if ((t[cf + 1] & 0x0F) != 5 || start + count > t.size()) {
        return t;
    }
    const auto plain =
        Aes128_Cbc_Decrypt(key, iv, std::span<const std::uint8_t>(t).subspan(start, count));
    std::copy(plain.plain.begin(), plain.plain.end(), t.begin() + static_cast<long>(start));
    return t;
}

// A receiver other than the converter's module leaves the transport header's mode 5 to the
// host: decrypted in place, it gives what the module would forward.
TEST(MbusWirelessSamples, TransportHeaderMode5AsTheModuleDecryptsIt) {
    if (!std::filesystem::exists(samples_file())) {
        GTEST_SKIP() << "no wireless samples at " << samples_file();
    }
    const auto samples = load_samples();
    int decrypted = 0;
    for (const auto& entry : samples["telegrams"]) {
        SCOPED_TRACE(entry["id"].get<std::string>());
        const Bytes t = sample_telegram(entry);
        if (!entry["key_hex"].is_string() || (t[10] != 0x7A && t[10] != 0x72)) {
            continue;
        }
        const Aes_Key key = key_of(entry["key_hex"]);
        Bytes ours = t;
        const auto outcome = Decrypt_Tpl_Mode5(ours, key);
        const std::size_t start = t[10] == 0x72 ? 23 : 15;
        if (t[start] == 0x2F && t[start + 1] == 0x2F) {
            // Already plain, as the module forwards it: left alone.
            EXPECT_EQ(outcome, Decrypt_Outcome::Not_Tried);
            EXPECT_EQ(ours, t);
            continue;
        }
        EXPECT_EQ(ours, module_decrypted(t, key));
        decrypted += outcome == Decrypt_Outcome::Decrypted ? 1 : 0;
    }
    EXPECT_GE(decrypted, 12);
}

enum class Expect { Plain, Encrypted };

// What each sample gives: the telegrams that the module decrypts are fed decrypted; the kinds
// that this system does not read (CI 73, CI 8E, ELL AES-CTR) stay encrypted.
const std::map<std::string, Expect> kOutcomes = {
    {"wm-engelmann-faw-ci73-mode5", Expect::Encrypted},
    {"wm-multical21-ell8d-aesctr", Expect::Encrypted},
    {"wm-multical21-wrong-key", Expect::Encrypted},
    {"iob-kamstrup-ell8d-good-key", Expect::Encrypted},
    {"iob-kamstrup-ell8d-wrong-key", Expect::Encrypted},
    {"wm-apator162-wrong-key", Expect::Encrypted},
    {"wm-supercom587-mode5-flag-but-plaintext", Expect::Encrypted},
    {"oms-annexN-profileB-mode7-radio-adapter", Expect::Encrypted},
    // The MAC is not checked: the mode-7 plain text starts with 2F 2F and is read.
    {"derived-mode7-bad-mac", Expect::Plain},
};

// Values that the peer's meter drivers take from manufacturer-specific data or compact profiles,
// which the record decoder leaves undecoded.
const std::set<std::pair<std::string, std::string>> kDriverValues = {
    {"wm-caltose-80081991-mode5", "consumption_2_hca"},
    {"wm-caltose-80081991-mode5", "consumption_3_hca"},
    {"wm-fhkvdataiv-mode5", "consumption_at_set_date_1_hca"},
    {"wm-fhkvdataiv-mode5", "consumption_at_set_date_2_hca"},
    {"wm-apator162-mode5-zerokey", "total_m3"},
};

// A value of a peer's output appears among the records, allowing kilo and mega prefixes.
bool has_value(const std::vector<double>& values, double expected) {
    for (const double v : values) {
        for (const double f : {1.0, 1e-3, 1e-6, 1e3}) {
            if (std::fabs(v * f - expected) <= 1e-6 * std::max(1.0, std::fabs(expected))) {
                return true;
            }
        }
    }
    return false;
}

TEST(MbusWirelessSamples, TelegramsWithKeysDecodeToTheSameValues) {
    if (!std::filesystem::exists(samples_file())) {
        GTEST_SKIP() << "no wireless samples at " << samples_file();
    }
    const auto samples = load_samples();
    int compared = 0;
    for (const auto& entry : samples["telegrams"]) {
        const std::string id = entry["id"];
        SCOPED_TRACE(id);
        Bytes t = sample_telegram(entry);
        const bool has_key = entry["key_hex"].is_string();
        const Aes_Key key = has_key ? key_of(entry["key_hex"]) : Aes_Key{};
        if (has_key && (t[10] == 0x7A || t[10] == 0x72)) {
            t = module_decrypted(t, key);
        }
        for (const auto module : {TRadioModule::rmTelit, TRadioModule::rmRadioCrafts}) {
            wMBus_List list;
            const auto d = datagram(t, module);
            auto index = Process_Datagram(list, d, module, kNow);
            ASSERT_TRUE(index.has_value());
            if (has_key) {
                list[*index].Enable_Key = true;
                list[*index].Key = key;
                index = Process_Datagram(list, d, module, kNow);
                ASSERT_EQ(index, 0u);
            }
            const auto& meter = list[*index];
            const auto outcome = kOutcomes.contains(id) ? kOutcomes.at(id) : Expect::Plain;
            EXPECT_EQ(meter.Cripted, outcome == Expect::Encrypted);
            if (meter.Cripted) {
                EXPECT_TRUE(meter.List_Var.empty());
                continue;
            }
            const auto values = real_values(meter);
            ASSERT_FALSE(values.empty());
            const auto& expected = entry["expected"];
            for (const auto& [name, value] : expected.items()) {
                if (name.starts_with("record") && name.ends_with("_value")) {
                    const std::size_t i = std::stoul(name.substr(6));
                    ASSERT_LT(i, values.size());
                    EXPECT_NEAR(values[i], value.get<double>(), 1e-6) << name;
                    ++compared;
                }
            }
            if (expected.contains("manufacturer")) {
                EXPECT_EQ(meter.ALA_Manu_str, expected["manufacturer"]);
            }
            if (!expected.contains("wmbusmeters_json")) {
                continue;
            }
            for (const auto& [name, value] : expected["wmbusmeters_json"].items()) {
                const bool quantity = name.ends_with("_m3") || name.ends_with("_kwh") ||
                                      name.ends_with("_hca") || name.ends_with("_c") ||
                                      name.ends_with("_m3h");
                if (quantity && value.is_number() && !kDriverValues.contains({id, name})) {
                    EXPECT_TRUE(has_value(values, value.get<double>())) << name << " = " << value;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 40);
}

}  // namespace
