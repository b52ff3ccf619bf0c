/*
 * Tests that build a target configuration from EDS text and turn it back into bytes. A
 * TTargetConfig takes a Format (the assembly key) and may also take a Size and a FileName.
 * DecodeTargetConf fills AO_Name, AO_SizeBit and one TTC_ParamObj per assembly member, taking each
 * parameter's description, limits and enumeration from the [Params] section. GetConfigStrData
 * writes the members' values as comma-separated hex bytes, Check_Value validates edited texts row
 * by row, and CopyTargetConf gives an independent copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lang/text_table.h"
#include "readers/eds_reader.h"
#include "readers/eds_target_config.h"
#include "support/temp_dir.h"

namespace {

using namespace core::readers;

// Only the byte count and the value are set, so this helper exercises GetConfigStrData alone;
// every other field keeps its default.
TTC_ParamObj param(std::int32_t bytes, std::int64_t value) {
    TTC_ParamObj p;
    p.DataSizeByte = bytes;
    p.Value = value;
    return p;
}

TEST(EdsConfigData, WritesLittleEndianBytesAndPadsToSize) {
    TTargetConfig config;
    config.ListParamObject = {param(2, 0x1234), param(1, 5)};
    // Each value is written low byte first over its DataSizeByte bytes: 0x1234 in two bytes gives
    // 0x34,0x12, then 5 in one byte gives 0x05.
    EXPECT_EQ(GetConfigStrData(config), "0x34,0x12,0x05");
    // Size counts bytes, so the three data bytes are padded with zeros up to five.
    config.Size = "5";
    EXPECT_EQ(GetConfigStrData(config), "0x34,0x12,0x05,0x00,0x00");
    config.Size = "2";  // smaller than the data: no padding, no truncation
    EXPECT_EQ(GetConfigStrData(config), "0x34,0x12,0x05");

    // -2 in two bytes is two's complement 0xFE,0xFF. A size of 0 writes nothing. The ten-byte
    // member writes the eight bytes of the 64-bit value low first, then 0x00 for the two bytes
    // beyond it, making twelve bytes in all.
    config.ListParamObject = {param(2, -2), param(0, 7), param(10, 0x0102030405060708)};
    // A Size that is not a number adds no padding.
    config.Size = "x";
    EXPECT_EQ(GetConfigStrData(config),
              "0xFE,0xFF,0x08,0x07,0x06,0x05,0x04,0x03,0x02,0x01,0x00,0x00");

    // Without parameters the padding alone makes the segment.
    config.ListParamObject.clear();
    config.Size = "2";
    EXPECT_EQ(GetConfigStrData(config), "0x00,0x00");

    // Absurd sizes are bounded.
    config.Size = "4000000000";
    config.ListParamObject = {param(2'000'000'000, 1)};
    // Each byte takes four characters plus a separating comma, so n bytes make 5n-1 characters;
    // the expected length means output stops at kMaxConfigDataBytes bytes, whatever Size or
    // DataSizeByte ask for.
    EXPECT_EQ(GetConfigStrData(config).size(), kMaxConfigDataBytes * 5 - 1);
}

// Entries span lines, carry $ comments and quoted fields that contain commas. Param12 comes before
// its Enum12, and Enum5 has no parameter. Assem150 lists bit-size and member pairs and ends with a
// size that has no member.
constexpr const char* kEds =
    "[Params]\n"
    "  Param1 =\n"
    "    0,,,0x0000,\n"
    "    0xC7,           $ data type\n"
    "    2,              $ size\n"
    "    \"Speed, rpm\",\n"
    "    \"\",\"help\",\n"
    "    10,1000,\n"
    "    500,            $ default\n"
    "    ,,,,,,,,;\n"
    "  Param12 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,3,1,,,,,,,,,;\n"
    "  Enum12 = 0,\"Off\",\n"
    "           1, \" On \",\n"
    "           2,\"Auto\";\n"
    "  Param11 = 0,,,0,0xC6,1,\"Eleven\",\"\",\"\",0,9,9;\n"
    "  Enum5 = 1,\"Not a parameter's\";\n"
    "[Assembly]\n"
    "  Assem15 = \"Short\",\"\",8,0,,,8,Param1;\n"
    "  Assem150 =\n"
    "    \"Config, Assembly\",\"\",40,0x0001,,,\n"
    "    16,Param1,\n"
    "    8,Param12,\n"
    "    16,Param1,\n"
    "    8,Param99,\n"
    "    8,Assem5,\n"
    "    8;\n"
    "[Connection Manager]\n";

TEST(EdsTargetConfig, DecodesAssemblyMembersParametersAndEnumerations) {
    TTargetConfig config;
    config.Format = "Assem150";
    config.Size = "8";
    DecodeTargetConf(config, kEds);
    // The quoted comma inside the assembly's first field does not split it; the third field is the
    // size in bits.
    EXPECT_EQ(config.AO_Name, "Config, Assembly");
    EXPECT_EQ(config.AO_SizeBit, "40");
    ASSERT_EQ(config.ListParamObject.size(), 5U);  // the odd last field is no member

    const TTC_ParamObj& speed = config.ListParamObject[0];
    EXPECT_EQ(speed.BitSize, "16");
    EXPECT_EQ(speed.ParamName, "Param1");
    EXPECT_EQ(speed.Name, "Speed, rpm");
    EXPECT_EQ(speed.DataSizeByte, 2);
    EXPECT_EQ(speed.DataType, 0xC7);
    EXPECT_EQ(speed.Min, 10);
    EXPECT_EQ(speed.Max, 1000);
    EXPECT_EQ(speed.Default, 500);
    // Value starts from the parameter's default, so Param1 begins at 500 within its limits of 10
    // and 1000.
    EXPECT_EQ(speed.Value, 500);
    EXPECT_FALSE(speed.Enum);

    // Param12 finds Enum12, not the entries of Param1 or Param11.
    const TTC_ParamObj& mode = config.ListParamObject[1];
    EXPECT_EQ(mode.Name, "Mode");
    EXPECT_TRUE(mode.Enum);
    ASSERT_EQ(mode.ListEnum.size(), 3U);
    // Leading and trailing spaces of an enumeration text are trimmed.
    EXPECT_EQ(mode.ListEnum[1], (TTC_EnumObj{1, "On"}));
    EXPECT_EQ(mode.EnumString, (std::vector<std::string>{"Off", "On", "Auto"}));
    // Param12's default is 1, so its value names the second entry.
    EXPECT_EQ(mode.GetEnumString(), "On");
    EXPECT_EQ(mode.SetValueFromEnum("Auto"), 2);
    // The match is case-sensitive; a text that matches no entry falls back to Default.
    EXPECT_EQ(mode.SetValueFromEnum("auto"), mode.Default);

    // A repeated member shares the description but is its own copy.
    EXPECT_EQ(config.ListParamObject[2].Name, "Speed, rpm");
    EXPECT_EQ(config.ListParamObject[2].BitSize, "16");

    // A missing parameter, and a member that is no parameter, stay empty.
    for (const auto* p : {&config.ListParamObject[3], &config.ListParamObject[4]}) {
        EXPECT_EQ(p->Name, "");
        EXPECT_EQ(p->DataSizeByte, 0);
        EXPECT_FALSE(p->Enum);
    }
    // Param1's 500 is 0x01F4, written as 0xF4,0x01. Param12's 1 takes one byte and the repeated
    // Param1 takes two more, while the two empty members take none. These five bytes are padded to
    // Size 8.
    EXPECT_EQ(GetConfigStrData(config), "0xF4,0x01,0x01,0xF4,0x01,0x00,0x00,0x00");

    TTargetConfig copy = CopyTargetConf(config);
    copy.ListParamObject[1].ListEnum[0].Description = "changed";
    // The copy is deep down to the enumeration entries, so editing it leaves the source untouched.
    EXPECT_EQ(config.ListParamObject[1].ListEnum[0].Description, "Off");
}

TEST(EdsTargetConfig, MissingPiecesLeaveNoParameters) {
    TTargetConfig config;
    config.Format = "Assem7";
    // An assembly key that is absent from the text leaves no members and an empty name.
    DecodeTargetConf(config, kEds);
    EXPECT_TRUE(config.ListParamObject.empty());
    EXPECT_EQ(config.AO_Name, "");

    config.Format = "";
    DecodeTargetConf(config, kEds);
    EXPECT_TRUE(config.ListParamObject.empty());

    config.Format = "Assem15";
    // An entry without member pairs still yields its name.
    DecodeTargetConf(config, "[Assembly]\nAssem15 = \"Short\",\"\",8,0,,;\n");
    EXPECT_EQ(config.AO_Name, "Short");
    EXPECT_TRUE(config.ListParamObject.empty());

    config.FileName = "/nonexistent/file.eds";
    // Without a text argument the file at FileName is read; when it cannot be read, the name left
    // by the previous decode is cleared.
    DecodeTargetConf(config);
    EXPECT_EQ(config.AO_Name, "");
}

TEST(EdsTargetConfig, CheckValueRefusesValuesOutsideTheLimits) {
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    TTargetConfig config;
    config.Format = "Assem150";
    DecodeTargetConf(config, kEds);
    // Rows: Param1 (10..1000), Param12 (enumeration, not checked), Param1, Param99 and Assem5
    // (both 0..0). A text that is not a whole number, or a missing one, fails.
    struct Case {
        std::vector<std::string> values;
        int failing_row;  // 0: all pass
    };
    // Rows are 1-based. Row 2 is an enumeration, so "x" passes there. "+500" is accepted as 500,
    // but " 10" and "abc" are not numbers. A list shorter than the rows fails at the first row
    // that has no text, here row 4.
    const Case cases[] = {
        {{"10", "x", "1000", "0", "0"}, 0},
        {{"9", "0", "10", "0", "0"}, 1},
        {{"10", "0", "1001", "0", "0"}, 3},
        {{"10", "0", "+500", "1", "0"}, 4},
        {{"10", "0", "abc", "0", "0"}, 3},
        {{"10", "0", " 10", "0", "0"}, 3},
        {{"10", "0", "10"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing_row);
        // The result is empty when every row passes; otherwise it holds the first failing row.
        const auto failure = Check_Value(config, c.values, texts);
        if (c.failing_row == 0) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->row, c.failing_row);
        // Each failure uses text 6315 of the built-in table, and its message is filled with the
        // row number and the two limits.
        EXPECT_EQ(failure->text_number, 6315);
    }
    const std::vector<std::string> low = {"9"};
    EXPECT_EQ(Check_Value(config, low, texts)->message,
              "Param Number 1. The Value must be between 10 and 1000");
}

TEST(EdsTargetConfig, CheckValueRefusesTextForASignedParameter) {
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    TTargetConfig config;
    TTC_ParamObj offset = param(1, 0);
    offset.Min = -100;
    offset.Max = 100;
    config.ListParamObject = {offset};
    // The whole text must be a signed integer: an empty, fractional or trailing-character text
    // fails, and the message shows the negative minimum.
    for (const char* text : {"abc", "", "1.5", "-1x"}) {
        SCOPED_TRACE(text);
        const std::vector<std::string> values = {text};
        const auto failure = Check_Value(config, values, texts);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Param Number 1. The Value must be between -100 and 100");
    }
    const std::vector<std::string> minus_one = {"-1"};
    EXPECT_FALSE(Check_Value(config, minus_one, texts));
}

TEST(EdsTargetConfig, PaddingMemberKeepsTheLaterParametersInPlace) {
    TTargetConfig config;
    config.Format = "Assem160";
    DecodeTargetConf(config,
                     "[Params]\n"
                     "  Param1 = 0,,,0,0xC7,2,\"A\",\"\",\"\",0,65535,0x1234;\n"
                     "  Param2 = 0,,,0,0xC6,1,\"B\",\"\",\"\",0,255,7;\n"
                     "[Assembly]\n"
                     "  Assem160 = \"Cfg\",\"\",48,0,,,16,Param1,16,,8,Param2,4,;\n");
    // The members are 16 bits of Param1, 16 bits with no name, 8 bits of Param2 and 4 bits with no
    // name.
    ASSERT_EQ(config.ListParamObject.size(), 4U);
    // A nameless member becomes a padding entry of its bit size over eight bytes, so 16 bits give
    // 2.
    EXPECT_EQ(config.ListParamObject[1].DataSizeByte, 2);
    EXPECT_EQ(config.ListParamObject[1].Name, "");
    // Two padding members of different sizes do not share a description; part of a byte
    // still takes one.
    EXPECT_EQ(config.ListParamObject[3].DataSizeByte, 1);
    // The bytes are 0x1234 low first, two zero bytes of padding, Param2's default 7, then one
    // padding byte. These six bytes match the 48 bits, and with no Size nothing more is padded.
    EXPECT_EQ(GetConfigStrData(config), "0x34,0x12,0x00,0x00,0x07,0x00");
}

TEST(EdsTargetConfig, FormatNumbersTakesOnlyDecimalPlaceholders) {
    const std::array<std::int64_t, 2> values = {7, -3};
    // Each %d takes the next value in order. %s is left as written, and a %d beyond the last value
    // stays literal.
    EXPECT_EQ(Format_Numbers("%d of %d, %s %d", values), "7 of -3, %s %d");
    // A lone % with nothing after it is copied unchanged.
    EXPECT_EQ(Format_Numbers("100%", values), "100%");
}

TEST(EdsTargetConfig, ReadsTheConfigurationOfAPublicFile) {
    const auto file = std::filesystem::path(SAMPLES_DIR) / "eds-enip" / "opener_sample_app.eds";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no EDS samples";
    }
    EdsDevice device;
    // Read_EDS_File returns an empty string on success.
    ASSERT_EQ(Read_EDS_File(file, device), "");
    TTargetConfig config;
    config.FileName = file.string();
    // The first connection's target configuration size and format drive the decode.
    config.Size = device.List_Conn[0].TargetConfSize;
    config.Format = device.List_Conn[0].TargetConfFormat;
    DecodeTargetConf(config);
    EXPECT_EQ(config.AO_Name, "Config Assembly");
    EXPECT_EQ(config.AO_SizeBit, "10");
    ASSERT_EQ(config.ListParamObject.size(), 10U);
    EXPECT_EQ(config.ListParamObject[9].Name, "Config Data");
    EXPECT_EQ(config.ListParamObject[9].DataType, 0xD1);
    // The sample's configuration decodes to ten zero bytes.
    EXPECT_EQ(GetConfigStrData(config), "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");
}

}  // namespace
