// Everything the decoder writes, pinned by digest over many telegrams and records: the decoder's
// inner workings may be reworked for speed, but not one character of a record may change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mbus/decoder.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"
#include "mbus_test_util.h"
#include "support/digest.h"

namespace {

using namespace core::mbus;
using Bytes = std::vector<std::uint8_t>;

// Every field of a record, one per line.
void append(std::string& out, const TVariable_MBus& v) {
    // Numbers, bools included, go through std::to_string, so each field ends as digits and a '|'.
    const auto num = [&](auto n) { out += std::to_string(n) + '|'; };
    const auto text = [&](std::string_view s) {
        out += s;
        out += '|';
    };
    // The fields go out in a fixed order, so reordering these lines alters every digest below.
    num(v.dato_A);
    num(v.dato_B);
    num(v.dimension);
    num(v.function_fild);
    num(v.storage_number);
    num(v.tarif);
    num(v.device);
    num(v.type_data);
    num(v.nbyte);
    num(v.numdife);
    num(v.numvife);
    num(v.vifvalue);
    num(v.PrinVIFE);
    num(v.casovif);
    num(v.VIF);
    text(v.VIFE);
    text(v.DIF);
    text(v.DIFE);
    text(v.totdati);
    text(v.VIF_ASCII);
    num(v.Type_Data_Vife);
    text(v.Desc_Type_Data);
    text(v.ValueStr);
    text(v.FunctionFieldStr);
    text(v.DataFieldStr);
    num(v.Enable);
    num(v.Real_Wireless_Var);
    num(v.Is_BCD);
    out += '\n';
}

// The record count heads each list, so the same records split differently between lists still give
// a different text.
void append(std::string& out, const std::vector<TVariable_MBus>& list) {
    out += "records " + std::to_string(list.size()) + '\n';
    for (const auto& v : list) {
        append(out, v);
    }
}

// The file's text is handed to test::Hex, which turns it into the frame bytes.
Bytes read_hex_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return test::Hex(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Hex frames of a folder, in name order so the digest does not depend on the directory order.
std::set<std::filesystem::path> hex_files(const std::filesystem::path& dir) {
    std::set<std::filesystem::path> files;
    // A missing folder yields an empty set instead of letting the directory iterator throw.
    if (std::filesystem::is_directory(dir)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.path().extension() == ".hex") {
                files.insert(entry.path());
            }
        }
    }
    return files;
}

// Each file adds its name, then, if it decodes, a line of slave fields and last_telegram followed
// by its records; a frame that fails still adds its name, so a change between decoding and failing
// alters the digest.
std::string decode_folder(const std::filesystem::path& dir, char separator) {
    std::string out;
    for (const auto& file : hex_files(dir)) {
        const auto decoded = Decode_Wired_Telegram(read_hex_file(file), {false, separator});
        out += file.filename().string() + '\n';
        if (decoded) {
            const auto& s = decoded->slave;
            out += s.Secondary_Addresss + '|' + s.descManufacture + '|' + s.descmedium + '|' +
                   std::to_string(decoded->last_telegram) + '\n';
            append(out, s.List_Var);
        }
    }
    return out;
}

// The count is checked first, so a frame added to or lost from the folder fails here rather than
// as an opaque digest mismatch; both decimal marks are digested.
TEST(DecodedOutput, RepositoryWiredFramesAreUnchanged) {
    const auto dir = test::Mbus_Data_Dir() / "wired";
    ASSERT_EQ(hex_files(dir).size(), 57U);
    EXPECT_EQ(test::Sha256_Hex(decode_folder(dir, '.')),
              "f21f6631116698ffcdbfbf41b51b649e77af1d56e52c4e3f91905ac8f820cf61");
    EXPECT_EQ(test::Sha256_Hex(decode_folder(dir, ',')),
              "2b61b2190a37ebc5ee572ed564ec98793e49158c415cdae6c4ab496c0b316366");
}

// The public samples are optional, and the test is skipped when the folder has no frames.
TEST(DecodedOutput, PublicWiredFramesAreUnchanged) {
    const auto dir = std::filesystem::path(SAMPLES_DIR) / "mbus" / "wired";
    if (hex_files(dir).empty()) {
        GTEST_SKIP() << "no wired samples under " << dir;
    }
    EXPECT_EQ(test::Sha256_Hex(decode_folder(dir, '.')),
              "44c37878145e391ad302a46f5d4dd22064de3debde604ff93ada5073d7d9d57a");
}

// Record areas built from a fixed pseudo-random sequence: every data-field code, DIFEs, any VIF
// and VIFE, and data bytes of every kind, so integers, reals, BCD numbers and dates of all sizes
// and scales pass through the value texts.
Bytes random_records(std::mt19937& gen) {
    // A value in [0, n) drawn from the shared generator, so each record depends on every earlier
    // draw.
    const auto pick = [&](std::uint32_t n) { return gen() % n; };
    Bytes area;
    // One to four records per area.
    const std::uint32_t records = 1 + pick(4);
    for (std::uint32_t r = 0; r < records; ++r) {
        // Low nibbles 8 and 15 end the decoding (see the special-DIF tests in the decoder tests),
        // so they become 4 and the records after them still get decoded.
        std::uint8_t code = static_cast<std::uint8_t>(pick(16));
        if (code == 8 || code == 15) {
            code = 4;
        }
        // Low nibble is the code, bits 4 and 5 come from pick(4), bit 6 from pick(2): code 4 with
        // draws 1 and 1 gives 0x04 | 0x10 | 0x40 = 0x54.
        std::uint8_t dif = static_cast<std::uint8_t>(code | (pick(4) << 4) | (pick(2) << 6));
        // One record in five gets a DIFE chain, announced by bit 7 of the DIF.
        const bool difes = pick(5) == 0;
        if (difes) {
            dif |= 0x80;
        }
        area.push_back(dif);
        // Each DIFE continues the chain with chance 1 in 4; bit 7 set means another follows, and
        // the chain always ends on a byte with bit 7 clear.
        for (bool more = difes; more;) {
            more = pick(4) == 0;
            area.push_back(static_cast<std::uint8_t>(pick(128) | (more ? 0x80 : 0)));
        }
        std::uint8_t vif = static_cast<std::uint8_t>(pick(256));
        // 0x7E would end the decoding and 0x7C would take the next byte as a text length, so both
        // move down by one, extension bit kept: 0xFE becomes 0xFD.
        if ((vif & 0x7F) == 0x7E || (vif & 0x7F) == 0x7C) {
            vif = static_cast<std::uint8_t>(vif - 1);
        }
        area.push_back(vif);
        // VIFEs follow only when bit 7 of the VIF is set, each continuing with chance 1 in 3.
        for (bool more = (vif & 0x80) != 0; more;) {
            more = pick(3) == 0;
            area.push_back(static_cast<std::uint8_t>(pick(128) | (more ? 0x80 : 0)));
        }
        static constexpr std::array<int, 16> kLengths = {0, 1, 2, 3, 4, 4, 6, 8,
                                                         0, 1, 2, 3, 4, 0, 6, 0};
        // The data length comes from the code; code 13 replaces it with a length taken from its
        // own length byte.
        std::size_t length = static_cast<std::size_t>(kLengths[code]);
        if (code == 13) {
            static constexpr std::array<std::uint8_t, 8> kVariable = {0x03, 0xC4, 0xC9, 0xD3,
                                                                      0xD9, 0xE4, 0xF4, 0xFB};
            const std::uint8_t l = kVariable[pick(kVariable.size())];
            // The length byte is written before the data: 0x03 gives 3 data bytes, 0xC4 gives 0xC4
            // & 0x0F = 4, 0xF4 gives 4 × (0xF4 − 0xEC) = 32, and 0xFB gives none.
            area.push_back(l);
            // F0 to F4: binary numbers of 16 to 32 bytes; FB: reserved, the decoding ends.
            length = l <= 0xBF ? l : l < 0xF0 ? (l & 0x0F) : l <= 0xF4 ? 4u * (l - 0xECu) : 0;
        }
        for (std::size_t i = 0; i < length; ++i) {
            area.push_back(static_cast<std::uint8_t>(pick(256)));
        }
    }
    return area;
}

// Seed 20 fixes all 20000 areas; the options alternate wireless on every even area and use ',' on
// every third, and the returned flag leads each list's text.
TEST(DecodedOutput, RandomRecordsAreUnchanged) {
    std::mt19937 gen(20);
    std::string out;
    for (int i = 0; i < 20000; ++i) {
        std::vector<TVariable_MBus> list;
        const Bytes area = random_records(gen);
        const bool last = Decode_Records(list, area, {i % 2 == 0, i % 3 == 0 ? ',' : '.'});
        out += std::to_string(last) + ' ';
        append(out, list);
    }
    EXPECT_EQ(test::Sha256_Hex(out),
              "e6cf4a89c0207c63a92f3f60a3875bd8e7222bdcd61d7a2ee808037a6278f1bb");
}

// 200000 values in four kinds, chosen by i % 4, with ',' as the decimal mark on every fifth.
TEST(DecodedOutput, ValueTextsAreUnchanged) {
    std::mt19937_64 gen(20);
    std::string out;
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = gen();
        double value = 0;
        switch (i % 4) {
            case 0:  // any bit pattern: NaN, infinities, subnormals, huge and tiny numbers
                value = std::bit_cast<double>(bits);
                break;
            case 1:  // integers of every size, scaled as the VIFs scale them
                // The arithmetic shift by 0 to 62 bits gives integers of every magnitude, and
                // (bits >> 58) % 13 divides by 10 to a power from 0 to 12.
                value = static_cast<double>(static_cast<std::int64_t>(bits) >> (bits % 63)) /
                        std::pow(10.0, static_cast<int>(bits >> 58) % 13);
                break;
            case 2:  // single-precision reals
                value = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
                break;
            default:  // short decimals near the boundaries of the fixed form
                // An integer from −1000000 to 1000000 times 10 to a power from −16 to 15, since
                // bits >> 59 is 0 to 31.
                value = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) *
                        std::pow(10.0, static_cast<int>(bits >> 59) - 16);
                break;
        }
        out += Format_Value(value, i % 5 == 0 ? ',' : '.');
        out += '\n';
    }
    EXPECT_EQ(test::Sha256_Hex(out),
              "149d59966aa59e350481fa67d81e3c63c58f5b949113aaf196331210cde2a298");
}

TEST(DecodedOutput, PublicWirelessTelegramsAreUnchanged) {
    const auto file = std::filesystem::path(SAMPLES_DIR) / "mbus" / "wireless" / "telegrams.json";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no wireless samples at " << file;
    }
    std::ifstream in(file);
    const auto samples = nlohmann::json::parse(in);
    // A fixed time point keeps the output independent of the clock.
    const auto now = std::chrono::system_clock::time_point{};
    std::string out;
    for (const auto& entry : samples["telegrams"]) {
        // The hex without CRCs is used when the sample has it.
        const std::string hex = entry.contains("telegram_nocrc_hex") ? entry["telegram_nocrc_hex"]
                                                                     : entry["telegram_hex"];
        Bytes datagram = test::Hex(hex);
        // Keeps at most the first byte's value plus one bytes, dropping anything after the frame.
        datagram.resize(std::min<std::size_t>(datagram.size(), std::size_t{datagram[0]} + 1));
        // As the Telit module delivers it: two trailer bytes, the last the signal strength.
        datagram.push_back(0x00);
        datagram.push_back(0x50);
        wMBus_List list;
        out += entry["id"].get<std::string>() + '\n';
        // A datagram the decoder rejects adds only its id line.
        if (!Process_Datagram(list, datagram, TRadioModule::rmTelit, now)) {
            continue;
        }
        append(out, list[0].List_Var);
        // With a key of the right size the same datagram is decoded again with the key enabled,
        // and its Cripted flag and records are added a second time.
        if (entry.contains("key_hex") && entry["key_hex"].is_string()) {
            const Bytes key = test::Hex(entry["key_hex"].get<std::string>());
            if (key.size() == list[0].Key.size()) {
                std::copy(key.begin(), key.end(), list[0].Key.begin());
                list[0].Enable_Key = true;
                // The second call runs on the same list, whose first entry now carries the key.
                Process_Datagram(list, datagram, TRadioModule::rmTelit, now);
                out += std::to_string(list[0].Cripted) + '\n';
                append(out, list[0].List_Var);
            }
        }
    }
    EXPECT_EQ(test::Sha256_Hex(out),
              "a991fc9e433b895d436590ef4d6aac4b6bf2c2b70f84baca23c8d221cec7f4fd");
}

// Own telegrams under the all-zero key: security mode 5 behind CI 8C, and mode 7.
TEST(DecodedOutput, OwnEncryptedTelegramsAreUnchanged) {
    // Each telegram is decoded twice: the first call creates the list entry, the second runs with
    // Enable_Key set and must leave Cripted false.
    const char* telegrams[] = {
        "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D0050",
        "33442D2C7856341201078C2075900F002C250100000000000000000000007A7500100710FAD7A0A8E91969997F"
        "98"
        "DE3BEAF635DB0050",
    };
    std::string out;
    for (const char* hex : telegrams) {
        const Bytes datagram = test::Hex(hex);
        wMBus_List list;
        ASSERT_TRUE(Process_Datagram(list, datagram, TRadioModule::rmTelit, {}));
        list[0].Enable_Key = true;
        ASSERT_TRUE(Process_Datagram(list, datagram, TRadioModule::rmTelit, {}));
        EXPECT_FALSE(list[0].Cripted);
        append(out, list[0].List_Var);
    }
    EXPECT_EQ(test::Sha256_Hex(out),
              "3a5088f766b6efb855e4d599dee71025c0d5979d44d93309384942d9970ce8ad");
}

}  // namespace
