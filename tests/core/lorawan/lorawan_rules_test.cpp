/*
 * Tests the LoRaWAN rule grids: reading the payload size and port mode from ParGen.xml, the grid
 * shape each port mode gives, the first failure Controllo_dati reports, saving and loading the
 * rule XML, and Check_Config_LoraWAN on files alone. Every test builds its rules through Reset
 * with a payload size and a fixed-port flag, and fills cells through Set_Cell before checking or
 * saving. TempDir gives each test an empty folder, so no file carries over between tests.
 */
#include <gtest/gtest.h>

#include "lorawan/lorawan_rules.h"
#include "support/temp_dir.h"

namespace {

using namespace core::lorawan;

// A fresh table with the builtin texts on each call, so that expected messages such as
// texts()[1137] match what Controllo_dati builds from the same table.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Reset decides the grid shape: a fixed port gives 257 uplink rows with the FPort columns hidden,
// a variable port gives 224 downlink rows with FPort shown.
LoRaWANRules rules_with(int payload, bool fixed) {
    LoRaWANRules r;
    r.Reset({payload, fixed});
    return r;
}

// cells[0] goes to column 1 and the rest follow in order (Enable first, as in CheckCase), leaving
// column 0 of the row untouched.
void uplink(LoRaWANRules& r, int row, std::vector<std::string> cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        r.uplink.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
}

// A missing file gives size 0 and a fixed port; " variable " matches despite its spaces; a
// non-numeric size falls back to 0.
TEST(LoRaWANRules, ParamsFromParGen) {
    test::TempDir dir;
    // Nothing has been written to the folder yet, so this reads a missing file.
    EXPECT_EQ(Read_LoRa_Params(dir / "ParGen.xml").MaxPayloadSize, 0);
    EXPECT_TRUE(Read_LoRa_Params(dir / "ParGen.xml").FPortFixed);
    test::Write_File(dir / "ParGen.xml",
                     "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size>"
                     "<LoRa_FPort> variable </LoRa_FPort></Par_Gen>");
    const auto p = Read_LoRa_Params(dir / "ParGen.xml");
    EXPECT_EQ(p.MaxPayloadSize, 51);
    EXPECT_FALSE(p.FPortFixed);
    test::Write_File(dir / "ParGen.xml",
                     "<Par_Gen><LoRa_Payload_Size>x</LoRa_Payload_Size></Par_Gen>");
    EXPECT_EQ(Read_LoRa_Params(dir / "ParGen.xml").MaxPayloadSize, 0);
}

TEST(LoRaWANRules, PortModeSetsRowsAndColumns) {
    auto fixed = rules_with(51, true);
    EXPECT_EQ(fixed.uplink.Rows(), 257);
    EXPECT_TRUE(fixed.uplink.Hidden(kUpFPort));
    EXPECT_TRUE(fixed.downlink.Hidden(kDownFPort));
    // In fixed mode column 0 of row 1 holds "0", and row 256 is enabled by default.
    EXPECT_EQ(fixed.uplink.Cell(0, 1), "0");
    EXPECT_EQ(fixed.uplink.Cell(kUpEnable, 256), "Y");
    auto variable = rules_with(51, false);
    EXPECT_EQ(variable.downlink.Rows(), 224);
    EXPECT_FALSE(variable.uplink.Hidden(kUpFPort));
}

// One case for Controllo_dati: uplink and downlink cells for row 1 only, the text number of the
// first failure, and its full message when the message is not empty.
struct CheckCase {
    const char* name;
    int payload;
    bool fixed;
    std::vector<std::string> up;    // Enable .. Mnemonic of uplink row 1
    std::vector<std::string> down;  // Enable .. Mnemonic of downlink row 1
    int text;                       // 0: passes
    std::string message;
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class LoRaCheck : public ::testing::TestWithParam<CheckCase> {};

// Row 1 of both grids is filled from the case and the remaining rows stay as Reset left them, so
// any failure comes from row 1 or from the payload size.
TEST_P(LoRaCheck, FirstFailure) {
    const auto& c = GetParam();
    auto r = rules_with(c.payload, c.fixed);
    uplink(r, 1, c.up);
    for (std::size_t i = 0; i < c.down.size(); ++i) {
        r.downlink.Set_Cell(static_cast<int>(i) + 1, 1, c.down[i]);
    }
    const auto failure = Controllo_dati(r, texts());
    if (c.text == 0) {
        // The streamed message is evaluated only when the expectation fails, which is exactly when
        // failure holds a value, so the dereference never touches an empty result.
        EXPECT_FALSE(failure) << failure->message;
        return;
    }
    // ASSERT stops the test before failure is dereferenced below.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, c.text);
    if (!c.message.empty()) {
        EXPECT_EQ(failure->message, c.message);
    }
}

// Cases by rule: at payload 51 the byte count passes at 49 and fails at 50 with text 1245; a
// disabled row is not checked at all; Time is checked only when OnTimer is Y; FPort is checked
// only in variable mode; payload 0 gives text 1137 with the bare builtin text, but a bad start
// byte (1244) is reported before it; downlink rows report their own texts and are checked after
// the uplink.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoRaCheck,
    ::testing::Values(
        CheckCase{"Bytes49Of51", 51, true, {"Y", "0", "49", "N", "N", "N", "", "", ""}, {}, 0, ""},
        CheckCase{"Bytes50Of51",
                  51,
                  true,
                  {"Y", "0", "50", "N", "N", "N", "", "", ""},
                  {},
                  1245,
                  "Error row 1!! [LoraWAN Uplink] Number Byte must be between 0 and 49"},
        CheckCase{"DisabledNotChecked",
                  51,
                  true,
                  {"N", "5000", "", "N", "N", "N", "", "", ""},
                  {},
                  0,
                  ""},
        CheckCase{
            "StartByte", 51, true, {"Y", "1537", "1", "N", "N", "N", "", "", ""}, {}, 1244, ""},
        CheckCase{"TimeIgnoredWithoutTimer",
                  51,
                  true,
                  {"Y", "0", "1", "N", "N", "N", "0", "", ""},
                  {},
                  0,
                  ""},
        CheckCase{"TimeCheckedWithTimer",
                  51,
                  true,
                  {"Y", "0", "1", "N", "N", "Y", "0", "", ""},
                  {},
                  1246,
                  ""},
        CheckCase{"TimeEnds", 51, true, {"Y", "0", "1", "N", "N", "Y", "86400", "", ""}, {}, 0, ""},
        CheckCase{"FPortHiddenNotChecked",
                  51,
                  true,
                  {"Y", "0", "1", "N", "N", "N", "", "", ""},
                  {},
                  0,
                  ""},
        CheckCase{"FPortShownChecked",
                  51,
                  false,
                  {"Y", "0", "1", "N", "N", "N", "", "", ""},
                  {},
                  1254,
                  ""},
        CheckCase{
            "FPortShownOk", 51, false, {"Y", "0", "1", "N", "N", "N", "", "223", ""}, {}, 0, ""},
        CheckCase{"NoPayloadAsksForTheParameters",
                  0,
                  true,
                  {"Y", "0", "0", "N", "N", "N", "", "", ""},
                  {},
                  1137,
                  texts()[1137]},
        CheckCase{"NoPayloadDownlink", 0, true, {}, {"Y", "0", "0", "", ""}, 1137, ""},
        CheckCase{"NoPayloadStillChecksTheStart",
                  0,
                  true,
                  {"Y", "1537", "0", "N", "N", "N", "", "", ""},
                  {},
                  1244,
                  ""},
        CheckCase{"DownlinkAfterUplink",
                  51,
                  true,
                  {},
                  {"Y", "0", "50", "", ""},
                  1248,
                  "Error row 1!! [LoraWAN Downlink] Number Byte must be between 0 and 49"},
        CheckCase{"DownlinkStart", 51, true, {}, {"Y", "x", "1", "", ""}, 1247, ""},
        CheckCase{"DownlinkPort", 51, false, {}, {"Y", "1", "1", "0", ""}, 1255, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A blank start byte in row 2 ends the rule list, so row 3 with 999 bytes neither fails the check
// nor reaches the saved file.
TEST(LoRaWANRules, RuleListStopsAtBlankStartByte) {
    auto r = rules_with(51, true);
    uplink(r, 1, {"Y", "0", "1"});
    uplink(r, 3, {"Y", "0", "999"});  // after an empty row 2: neither checked nor saved
    EXPECT_FALSE(Controllo_dati(r, texts()));
    test::TempDir dir;
    // Save_Rules returns an empty string on success.
    ASSERT_EQ(Save_Rules(r, dir / "LoRaWAN_SetAccess.xml"), "");
    EXPECT_EQ(test::Read_File(dir / "LoRaWAN_SetAccess.xml").find("999"), std::string::npos);
}

// A disabled row is saved with all nine attributes, the hidden FPort values survive the round
// trip, and a file lacking attributes or sections loads with defaults and a report.
TEST(LoRaWANRules, SaveAndLoadKeepHiddenPortsAndFallbacks) {
    test::TempDir dir;
    const auto file = dir / "LoRaWAN_SetAccess.xml";
    auto r = rules_with(51, true);
    uplink(r, 1, {"N", "5000", "3", "Y", "N", "Y", "60", "17", "temp"});
    r.downlink.Set_Cell(kDownStartByte, 1, "7");
    r.downlink.Set_Cell(kDownFPort, 1, "9");
    ASSERT_EQ(Save_Rules(r, file), "");
    const std::string doc = test::Read_File(file);
    // rfind from position 0 only matches at the start, so the root element must open the document.
    EXPECT_EQ(doc.rfind("<LoRaWAN_Set_Access>", 0), 0u);
    EXPECT_NE(doc.find("<row Enable=\"N\" StartByte=\"5000\" NumByte=\"3\" OnChange=\"Y\" "
                       "OnCMD=\"N\" OnTimer=\"Y\" Time=\"60\" FPort=\"17\" Mnemonic=\"temp\" />"),
              std::string::npos)
        << doc;
    EXPECT_LT(doc.find("<LoRaWAN_Uplink>"), doc.find("<LoRaWAN_Downlink>"));
    EXPECT_NE(doc.find("<!--SW_VERSION = 1.001-->"), std::string::npos);

    auto back = rules_with(51, true);
    EXPECT_TRUE(Load_Rules(back, file).Complete());
    EXPECT_EQ(back.uplink, r.uplink);
    EXPECT_EQ(back.downlink, r.downlink);

    test::Write_File(file,
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row StartByte=\"1\"/>"
                     "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    auto partial = rules_with(51, true);
    const auto report = Load_Rules(partial, file);
    // The uplink row lacks every attribute but StartByte; the loader fills Enable Y, OnTimer N and
    // an empty Time, and lists the absent downlink section.
    EXPECT_EQ(report.missing_sections, (std::vector<std::string>{"LoRaWAN_Downlink"}));
    EXPECT_EQ(partial.uplink.Cell(kUpEnable, 1), "Y");
    EXPECT_EQ(partial.uplink.Cell(kUpOnTimer, 1), "N");
    EXPECT_EQ(partial.uplink.Cell(kUpTime, 1), "");
}

// 256 uplink rules saved from a fixed-port grid do not fit the variable-port grid, which keeps 223
// and names the section in cut_sections.
TEST(LoRaWANRules, TooManyRowsForTheVariablePortGrid) {
    test::TempDir dir;
    auto r = rules_with(51, true);
    // The start byte equals the row number, so no row is blank and the list does not stop early.
    for (int row = 1; row <= 256; ++row) {
        uplink(r, row, {"Y", std::to_string(row), "1"});
    }
    ASSERT_EQ(Save_Rules(r, dir / "f.xml"), "");
    auto small = rules_with(51, false);
    const auto report = Load_Rules(small, dir / "f.xml");
    EXPECT_EQ(report.cut_sections, (std::vector<std::string>{"LoRaWAN_Uplink"}));
    EXPECT_EQ(small.uplink.Rule_Count(), 223);
}

// Check_Config_LoraWAN reads the files directly: without them it passes, and with payload 51 an
// enabled uplink row needs a NumByte of at most 49; a missing NumByte on an enabled row fails.
TEST(LoRaWANRules, CheckConfigLoraWAN) {
    test::TempDir dir;
    const auto pargen = dir / "ParGen.xml";
    const auto file = dir / "LoRaWAN_SetAccess.xml";
    // Neither ParGen.xml nor the rule file exists yet.
    EXPECT_TRUE(Check_Config_LoraWAN(pargen, file));
    test::Write_File(pargen, "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size></Par_Gen>");
    const struct {
        const char* rows;
        bool ok;
    } cases[] = {
        {"<row Enable=\"Y\" NumByte=\"49\"/>", true},
        {"<row Enable=\"Y\" NumByte=\"50\"/>", false},
        {"<row Enable=\"N\" NumByte=\"500\"/>", true},
        // Enabled as the image compiler reads it: trimmed, any case, missing counts as on.
        {"<row NumByte=\"500\"/>", false},
        {"<row Enable=\" y \" NumByte=\"50\"/>", false},
        {"<row Enable=\"n\" NumByte=\"500\"/>", true},
        {"<row Enable=\"Y\"/>", false},
        {"<row Enable=\"Y\" NumByte=\"1\"/><row Enable=\"Y\" NumByte=\"49\"/>", true},
    };
    // Each case replaces the whole rule file, with an empty downlink section so only the uplink
    // rows decide.
    for (const auto& c : cases) {
        test::Write_File(file, std::string("<LoRaWAN_Set_Access><LoRaWAN_Uplink>") + c.rows +
                                   "</LoRaWAN_Uplink><LoRaWAN_Downlink/></LoRaWAN_Set_Access>");
        EXPECT_EQ(Check_Config_LoraWAN(pargen, file), c.ok) << c.rows;
    }
}

}  // namespace
