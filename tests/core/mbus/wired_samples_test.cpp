// Real wired telegrams (libmbus test frames) against the peer library's normalised output: the
// storage number, tariff, unit and scaled value of every record must agree.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "mbus/wired.h"
#include "mbus_test_util.h"

namespace {

namespace fs = std::filesystem;
using core::mbus::TVariable_MBus;

// Frames whose records are not where the decoder reads them, or that use a newer coding.
const std::set<std::string> kFramesDecodedDifferently = {
    "manual_frame2",          // CI 73 (fixed data structure): no records at byte 19
    "sen_pollusonic_2",       // CI 73 as well
    "example_binary16_lvar",  // LVAR F0 is a 16-byte binary in the newer standard
};

// Single records whose values differ, by frame and record index.
const std::set<std::pair<std::string, std::size_t>> kRecordsDecodedDifferently = {
    // BCD with digits A-F (an error-state value): each nibble counts by its place.
    {"ELS_Elster-F96-Plus", 4},
    {"ELS_Elster-F96-Plus", 5},
    {"abb_f95", 2},
    {"abb_f95", 3},
    // The peer shows the type F date 09/07/15 21:33 as 1900-01-00.
    {"REL-Relay-Padpuls2", 1},
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Reference {
    std::optional<std::int64_t> storage, tariff, device;
    std::string value;
};

std::vector<Reference> read_reference(const fs::path& file) {
    pugi::xml_document doc;
    const std::string text = read(file);
    // Declared ISO-8859-1 but written as UTF-8.
    doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    std::vector<Reference> records;
    for (auto r : doc.child("MBusData").children("DataRecord")) {
        const std::string function = r.child_value("Function");
        if (function == "Manufacturer specific" || function == "More records follow") {
            continue;  // the decoder ends at DIF 0F and 1F instead of making a record
        }
        Reference ref;
        const auto number = [&](const char* name) -> std::optional<std::int64_t> {
            if (!r.child(name)) {
                return std::nullopt;
            }
            return std::stoll(r.child_value(name));
        };
        ref.storage = number("StorageNumber");
        ref.tariff = number("Tariff");
        ref.device = number("Device");
        ref.value = r.child_value("Value");
        records.push_back(ref);
    }
    return records;
}

std::optional<double> as_number(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// The peer gives durations in seconds and energy in Wh.
double unit_factor(const std::string& description) {
    const std::pair<const char*, double> units[] = {
        {" Seconds", 1}, {" Minutes", 60}, {" Hours", 3600}, {" Days", 86400}};
    for (const auto& [suffix, factor] : units) {
        if (description.ends_with(suffix)) {
            return factor;
        }
    }
    return description == "Energy MWh" ? 1e6 : 1;
}

// "dd/mm/yy[ hh:mm]" against "yyyy-mm-dd[Thh:mm:ss]".
std::optional<bool> same_date(const std::string& ours, const std::string& theirs) {
    int d = 0, m = 0, y = 0, hh = -1, mm = -1;
    int ty = 0, tm = 0, td = 0, thh = -1, tmm = -1;
    if (std::sscanf(ours.c_str(), "%2d/%2d/%d %2d:%2d", &d, &m, &y, &hh, &mm) < 3 ||
        std::sscanf(theirs.c_str(), "%4d-%2d-%2dT%2d:%2d", &ty, &tm, &td, &thh, &tmm) < 3) {
        return std::nullopt;
    }
    // Years above 99 keep all their digits; the peer reads them as 19xx/20xx.
    return d == td && m == tm && y % 100 == ty % 100 && (hh < 0 || (hh == thh && mm == tmm));
}

TEST(MbusWiredSamples, RecordsAgreeWithThePeerLibrary) {
    const fs::path folder = test::Mbus_Data_Dir() / "wired";
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int frames = 0;
    int values = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".hex") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto decoded = core::mbus::Decode_Wired_Telegram(test::Hex(read(entry.path())));
        ASSERT_TRUE(decoded.has_value());
        ++frames;
        if (kFramesDecodedDifferently.contains(name)) {
            continue;
        }
        const auto expected = read_reference(folder / (name + ".norm.xml"));
        const auto& ours = decoded->slave.List_Var;
        ASSERT_EQ(ours.size(), expected.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const TVariable_MBus& o = ours[i];
            const Reference& t = expected[i];
            if (t.storage) {
                EXPECT_EQ(o.storage_number, *t.storage);
            }
            if (t.tariff) {
                EXPECT_EQ(o.tarif, *t.tariff);
            }
            if (t.device) {
                EXPECT_EQ(o.device, *t.device);
            }
            if (kRecordsDecodedDifferently.contains({name, i})) {
                continue;
            }
            const auto ov = as_number(o.ValueStr);
            const auto tv = as_number(t.value);
            if (ov && tv) {
                const double scaled = *ov * unit_factor(o.Desc_Type_Data);
                // The peer prints six decimals.
                EXPECT_NEAR(scaled, *tv, 1e-6 + 1e-9 * std::fabs(*tv))
                    << o.Desc_Type_Data << " " << o.ValueStr << " / " << t.value;
                ++values;
            } else if (const auto same = same_date(o.ValueStr, t.value)) {
                EXPECT_TRUE(*same) << o.ValueStr << " / " << t.value;
                ++values;
            }
        }
    }
    EXPECT_EQ(frames, 57);
    EXPECT_GT(values, 600);
}

TEST(MbusWiredSamples, FixedHeaderOfAFrame) {
    const auto frame = test::Hex(read(test::Mbus_Data_Dir() / "wired" / "kamstrup_382_005.hex"));
    const auto decoded = core::mbus::Decode_Wired_Telegram(frame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->slave.descManufacture, "KAM");
    EXPECT_EQ(decoded->slave.Secondary_Addresss, "14839120");
    EXPECT_TRUE(decoded->last_telegram);
}

}  // namespace
