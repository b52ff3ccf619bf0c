#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

// kamstrup_382_005 from the libmbus test frames (tests/data/mbus).
constexpr const char* kWired =
    "68 46 46 68 08 78 72 20 91 83 14 2D 2C 01 02 04 00 00 00 04 06 00 00 00 00 04 22 09 00 00 00 "
    "04 2B 00 00 00 00 14 2B 00 00 00 00 84 50 06 00 00 00 00 84 60 06 00 00 00 00 0F 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 10 24 16";

TEST(MbusCli, DecodeWiredTelegram) {
    const auto r = test::Run_Cli(std::string("decode-mbus '") + kWired + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["descManufacture"], "KAM");
    EXPECT_EQ(j["Secondary_Addresss"], "14839120");
    EXPECT_EQ(j["Primary_Addresss"], 0x78);
    EXPECT_EQ(j["More_Records_Follow"], false);
    ASSERT_GE(j["List_Var"].size(), 2u);
    const auto& on_time = j["List_Var"][1];
    EXPECT_EQ(on_time["Desc_Type_Data"], "On Time Hours");
    EXPECT_EQ(on_time["ValueStr"], "9");
    EXPECT_EQ(on_time["storage_number"], 0);
    EXPECT_TRUE(on_time.contains("Real_Wireless_Var"));
}

// A plain-text unit is whatever bytes the meter sends: those that are not UTF-8 come out as
// U+FFFD and the JSON stays valid.
TEST(MbusCli, PlainTextUnitThatIsNotUtf8) {
    const auto r = test::Run_Cli(
        "decode-mbus '68 19 19 68 08 01 72 78 56 34 12 2D 2C 01 07 00 00 00 00 04 7C 03 B0 43 FF "
        "11 00 00 00 76 16'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["List_Var"].size(), 1u);
    EXPECT_EQ(j["List_Var"][0]["VIF_ASCII"],
              "\xEF\xBF\xBD"
              "C"
              "\xEF\xBF\xBD");
}

TEST(MbusCli, InvalidInputs) {
    auto r = test::Run_Cli("decode-mbus '68 04 04 68 08 01 72 00 7B 16'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a valid M-Bus telegram"), std::string::npos);
    std::string bad_sum = kWired;
    bad_sum.replace(bad_sum.size() - 5, 2, "25");
    EXPECT_EQ(test::Run_Cli("decode-mbus '" + bad_sum + "'").status, 1);
    EXPECT_EQ(test::Run_Cli("decode-mbus 'XYZ'").status, 1);
    EXPECT_EQ(test::Run_Cli("decode-mbus").status, 2);
    EXPECT_EQ(test::Run_Cli("decode-wmbus 0B44 --module other").status, 2);
    EXPECT_EQ(test::Run_Cli("decode-wmbus 0B44 --key 0011").status, 2);
    r = test::Run_Cli("decode-wmbus 0B442D2C785634120107");  // not L + 3 bytes
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a telegram"), std::string::npos);
}

// An own mode-7 telegram under the all-zero key, as the Telit module delivers it.
constexpr const char* kMode7 =
    "33442D2C7856341201078C2075900F002C250100000000000000000000007A7500100710FAD7A0A8E91969997F98"
    "DE3BEAF635DB0050";

TEST(MbusCli, DecodeWirelessDatagram) {
    auto r = test::Run_Cli(std::string("decode-wmbus ") + kMode7);
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["Cripted"], true);
    EXPECT_EQ(j["RSSI"], -82);
    EXPECT_EQ(j["LLA_Manu_str"], "KAM");
    EXPECT_TRUE(j["List_Var"].empty());
    r = test::Run_Cli(std::string("decode-wmbus ") + kMode7 +
                      " --key 00000000000000000000000000000000 --module telit");
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["Cripted"], false);
    EXPECT_EQ(j["Enable_Key"], true);
    ASSERT_FALSE(j["List_Var"].empty());
    EXPECT_EQ(j["List_Var"][0]["Real_Wireless_Var"], false);  // the leading 2F 2F
    EXPECT_EQ(j["List_Var"][2]["ValueStr"], "0.01");
    // The same telegram is not one of the RadioCrafts module (L + 1 bytes).
    EXPECT_EQ(test::Run_Cli(std::string("decode-wmbus ") + kMode7 + " --module radiocrafts").status,
              1);
}

// Hexadecimal text of bytes.
std::string hex_of(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// A telegram in security mode 5 of its own transport header, as a receiver other than the
// converter's radio module hands it on: AES-128-CBC with the initial vector of the header's
// address (the link layer's for CI 7A) and eight copies of the access number.
std::string mode5_datagram(bool long_header, const std::array<std::uint8_t, 16>& key) {
    std::vector<std::uint8_t> t = {0x00, 0x44, 0x2D, 0x2C, 0x78, 0x56, 0x34, 0x12, 0x01, 0x37};
    const std::vector<std::uint8_t> header =
        long_header ? std::vector<std::uint8_t>{0x72, 0x21, 0x43, 0x65, 0x87, 0xB4, 0x09,
                                                0x02, 0x07, 0x5A, 0x00, 0x10, 0x05}
                    : std::vector<std::uint8_t>{0x7A, 0x5A, 0x00, 0x10, 0x05};
    t.insert(t.end(), header.begin(), header.end());
    std::array<std::uint8_t, 16> iv{};
    const std::vector<std::uint8_t> address =
        long_header ? std::vector<std::uint8_t>{0xB4, 0x09, 0x21, 0x43, 0x65, 0x87, 0x02, 0x07}
                    : std::vector<std::uint8_t>(t.begin() + 2, t.begin() + 10);
    std::copy(address.begin(), address.end(), iv.begin());
    std::fill(iv.begin() + 8, iv.end(), std::uint8_t{0x5A});
    const std::array<std::uint8_t, 16> plain = {0x2F, 0x2F, 0x0C, 0x13, 0x01, 0x00, 0x00, 0x00,
                                                0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F};
    std::array<std::uint8_t, 16> cipher{};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, cipher.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    t.insert(t.end(), cipher.begin(), cipher.end());
    t[0] = static_cast<std::uint8_t>(t.size() - 1);
    t.push_back(0x00);  // as the Telit module delivers it: a status byte and the RSSI byte
    t.push_back(0x50);
    return hex_of(t);
}

TEST(MbusCli, DecodeWirelessDecryptsTheTransportHeadersMode5) {
    const std::array<std::uint8_t, 16> key = {1, 2,  3,  4,  5,  6,  7,  8,
                                              9, 10, 11, 12, 13, 14, 15, 16};
    const std::string key_hex = hex_of({key.begin(), key.end()});
    for (const bool long_header : {false, true}) {
        SCOPED_TRACE(long_header ? "CI 72" : "CI 7A");
        const std::string telegram = mode5_datagram(long_header, key);
        auto r = test::Run_Cli("decode-wmbus " + telegram);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["Cripted"], true);
        r = test::Run_Cli("decode-wmbus " + telegram + " --key " + key_hex);
        ASSERT_EQ(r.status, 0) << r.err;
        auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["Cripted"], false);
        ASSERT_GE(j["List_Var"].size(), 3u);  // the volume after two idle fillers
        EXPECT_EQ(j["List_Var"][2]["ValueStr"], "0.001");
        // A wrong key leaves the telegram encrypted, with no records.
        r = test::Run_Cli("decode-wmbus " + telegram + " --key " + std::string(32, '0'));
        ASSERT_EQ(r.status, 0) << r.err;
        j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["Cripted"], true);
        EXPECT_TRUE(j["List_Var"].empty());
    }
}

}  // namespace
