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

// Frames whose values the peer leaves in units of their own.
const std::set<std::string> kFramesDecodedDifferently = {
    "manual_frame2",     // the fixed data structure's counters in l, not m3
    "sen_pollusonic_2",  // in kWh and l, not Wh and m3
};

// Single records whose values differ, by frame and record index.
const std::set<std::pair<std::string, std::size_t>> kRecordsDecodedDifferently = {
    // BCD with digits A-F (an error-state value): the peer counts each nibble by its place.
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

// Records of the public frames where a plain reading of the standard gives another value than
// a table-driven one would: text shown as characters last first, long binary numbers, the fixed
// data structure, the invalid bit of a type F time, BCD placeholders of an error state and the
// manufacturer's VIFEs.
struct StandardRecord {
    const char* frame;
    std::size_t record;
    const char* value;
    const char* description;  // nullptr: not checked
};

const StandardRecord kStandardRecords[] = {
    {"LGB_G350", 2, "G0017591208205814", "Fabrication No"},
    {"siemens_rvd235", 2, "RVD235", "Parameter Set Identification"},
    {"siemens_water", 6, "WFH21", "Parameter Set Identification"},
    {"siemens_wfh21", 6, "WFH21", "Parameter Set Identification"},
    {"ACW_Itron-CYBLE-M-Bus-14", 1, "09LA076755", "Vif in following String"},
    {"example_binary16_lvar", 0, "0", "Vif in following String"},
    {"sen_pollusonic_2", 0, "6531000", "Energy Wh"},
    {"sen_pollusonic_2", 1, "0.069", "Volume m3"},
    {"manual_frame2", 0, "0.001", "Volume m3"},
    {"manual_frame2", 1, "0.135", "Volume m3"},
    {"REL-Relay-Padpuls2", 1, "09/07/15 21:33 (invalid)", "Time Point Date and Time (Type F)"},
    {"ELS_Elster-F96-Plus", 4, "DDDDEBBD (invalid)", "Power W"},
    {"EMU_EMU-Professional-375-M-Bus", 26, "13",
     "Manufacturer Specific - Manufacturer Specific VIFEs $E1 $FF $01"},
    {"EMU_EMU-Professional-375-M-Bus", 6, "0",
     "Power W - Next VIFEs and Data of This Block Are Manufacturer Specific - Manufacturer "
     "Specific VIFEs $02"},
};

// Frames whose whole record list is pinned: no data bytes may turn into records.
const std::pair<const char*, std::size_t> kRecordCounts[] = {
    {"example_binary16_lvar", 1},
    {"sen_pollusonic_2", 2},
    {"manual_frame2", 2},
};

std::optional<core::mbus::Wired_Decode> decode_public_frame(const std::string& name) {
    const fs::path file =
        fs::path(SAMPLES_DIR) / "mbus" / "wired" / "test-frames" / (name + ".hex");
    if (!fs::exists(file)) {
        return std::nullopt;
    }
    return core::mbus::Decode_Wired_Telegram(test::Hex(read(file)));
}

TEST(MbusWiredSamples, RecordsDecodedByTheStandard) {
    const fs::path folder = fs::path(SAMPLES_DIR) / "mbus" / "wired" / "test-frames";
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no public wired frames under " << folder;
    }
    for (const auto& c : kStandardRecords) {
        SCOPED_TRACE(std::string(c.frame) + " record " + std::to_string(c.record));
        const auto decoded = decode_public_frame(c.frame);
        ASSERT_TRUE(decoded.has_value());
        const auto& list = decoded->slave.List_Var;
        ASSERT_LT(c.record, list.size());
        EXPECT_EQ(list[c.record].ValueStr, c.value);
        if (c.description != nullptr) {
            EXPECT_EQ(list[c.record].Desc_Type_Data, c.description);
        }
    }
    for (const auto& [frame, count] : kRecordCounts) {
        SCOPED_TRACE(frame);
        const auto decoded = decode_public_frame(frame);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->slave.List_Var.size(), count);
    }
    const auto lvar = decode_public_frame("example_binary16_lvar");
    ASSERT_TRUE(lvar.has_value());
    EXPECT_EQ(lvar->slave.List_Var[0].nbyte, 16);
    EXPECT_EQ(lvar->slave.List_Var[0].VIF_ASCII, "PW");
    EXPECT_EQ(lvar->slave.List_Var[0].totdati, "96075B2A27A693013DB51AB3DCD13E17");
    // The fixed data structure has no manufacturer; its medium lies in the unit bytes.
    const auto fixed = decode_public_frame("sen_pollusonic_2");
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->slave.Secondary_Addresss, "90919293");
    EXPECT_EQ(fixed->slave.descManufacture, "");
    EXPECT_EQ(fixed->slave.Manufacture, 0);
    EXPECT_EQ(fixed->slave.Medium, 4);
    EXPECT_EQ(fixed->header.Access_Number, 0x10);
    EXPECT_TRUE(fixed->last_telegram);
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
