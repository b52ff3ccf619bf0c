/*
 * Tests the scanner rule set, which must be Reset before use. Controllo_dati checks each enabled
 * row column by column, then the total input and output byte counts. Rules_Document and
 * Load_Rules_Text write and read the rows together with the per-row target configurations in
 * ArrTargetConf. Insert_Row and Delete_Row shift those configurations with their rows, and
 * Import_Connection fills the first free row from a connection of a parsed device description.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "readers/eds_reader.h"
#include "rules/ethernetip.h"
#include "support/builtin_texts.h"
#include "support/scanner_eds.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::ethernetip;
namespace rd = core::readers;

// An electronic key that passes the key check; importing the test device's first connection yields
// this same text.
const std::string kKey = "0x01, 0x00, 0x0C, 0x00, 0x2C, 0x01, 0x82, 0x01";

// A rule that passes every check; `changes` overwrite single columns.
void fill(ScannerRules& set, int row, const std::map<int, std::string>& changes = {}) {
    // One cell per column, in column order; `changes` are written afterwards, so they replace the
    // base cells.
    const std::vector<std::string> cells = {
        "Y",   "192.168.1.10", "0",         "10", "0",  "10", "100",         "1", "100",    "1",
        "101", "default",      " Default ", "Y",  kKey, "Y",  "0x01,2, 255", "N", "adapter"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set.table.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
    for (const auto& [col, text] : changes) {
        set.table.Set_Cell(col, row, text);
    }
}

// n zeros joined by commas, e.g. bytes(3) is "0,0,0"; a data segment of 510 items passes and one
// of 511 fails.
std::string bytes(int n) {
    std::string list = "0";
    for (int i = 1; i < n; ++i) {
        list += ",0";
    }
    return list;
}

// Each check with a value that fails it, in the order the window checks.
struct Fault {
    int col;
    std::string bad;
    int text;
};
// Kept in the order the checks run: ChecksRunInOrder breaks every later check too and still
// expects this entry's text.
const std::vector<Fault> kFaults = {
    {kIPAddress, "192.168.1.256", 4132},
    {kStartInput, "-1", 4133},
    {kNumInput, "65536", 4134},
    {kStartOutput, "x", 4135},
    {kNumOutput, "-5", 4136},
    {kTimePoll, "0", 4137},
    {kInstanceTO, "65536", 4145},
    {kConnPointTO, "-1", 4151},
    {kInstanceOT, "abc", 4146},
    {kConnPointOT, "70000", 4152},
    {kDimHeaderTO, "8", 4157},
    {kDimHeaderOT, "Deflt", 4158},
    {kElectronicKey, " ", 4171},
    {kElectronicKey, "0x01,0x00,0x0C,0x00,0x2C,0x01,0x82,256", 4169},
    {kElectronicKey, "1,2,3,4,5,6,7", 4170},
    {kDataSegment, "", 4174},
    {kDataSegment, "0x01,0x1G", 4172},
    {kDataSegment, bytes(511), 4173},
};

TEST(EtherNetIPCheck, ChecksRunInOrder) {
    const auto texts = test::Builtin_Texts();
    for (std::size_t i = 0; i < kFaults.size(); ++i) {
        SCOPED_TRACE(kFaults[i].text);
        // This fault and every later one: the first in order is the one reported.
        std::map<int, std::string> changes;
        // Walking back from the end, an earlier entry for the same column overwrites a later one.
        // For i = 13, the key column keeps entry 13's value, not entry 14's, so the reported fault
        // is entry i's.
        for (std::size_t j = kFaults.size(); j-- > i;) {
            changes[kFaults[j].col] = kFaults[j].bad;
        }
        ScannerRules set;
        set.Reset();
        fill(set, 1, changes);
        const auto failure = Controllo_dati(set, texts);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text, kFaults[i].text);
        EXPECT_EQ(failure->row, 1);
        EXPECT_EQ(failure->column, kFaults[i].col);
        // The message is "Error row 1" followed by the check's text.
        EXPECT_EQ(failure->message, "Error row 1" + texts[kFaults[i].text]);
    }
}

TEST(EtherNetIPCheck, PassingRowsAndSwitchedOffByteLists) {
    const auto texts = test::Builtin_Texts();
    // Boundary values pass: a key in decimal, 510 data bytes, header sizes 0 and 7, and a poll
    // time of 100000000.
    const std::vector<std::map<int, std::string>> passing = {
        {},
        {{kElectronicKey, "1,0,12,0,44,1,130,1"}, {kDataSegment, bytes(510)}},
        // Key and data segment are not looked at while their Enable is cleared.
        {{kEnableKey, "N"},
         {kElectronicKey, "junk"},
         {kEnableDataSegment, "N"},
         {kDataSegment, ""}},
        {{kDimHeaderTO, "0"}, {kDimHeaderOT, "7"}, {kTimePoll, "100000000"}},
        // A disabled row is not checked at all.
        {{kEnable, "N"}, {kIPAddress, "nowhere"}},
    };
    for (const auto& changes : passing) {
        ScannerRules set;
        set.Reset();
        fill(set, 1, changes);
        const auto failure = Controllo_dati(set, texts);
        EXPECT_FALSE(failure) << failure->message;
    }
}

// Totals cover enabled rows only. Inputs of 1000 + 438 = 1438 pass, and 1000 + 439 fail. Outputs
// of 10 from row 1 plus 1429 make 1439 and fail.
TEST(EtherNetIPCheck, TotalsOfTheCheckedRows) {
    const auto texts = test::Builtin_Texts();
    struct Case {
        std::string in1, in2, out2;
        std::string message;  // empty: passes
    };
    const Case cases[] = {
        {"1000", "438", "10", ""},
        {"1000", "439", "10", "Error!! The Total Number of Input Bytes must be between 0 and 1438"},
        {"0", "0", "1429", "Error!! The Total Number of Output Bytes must be between 0 and 1438"},
    };
    for (const auto& c : cases) {
        ScannerRules set;
        set.Reset();
        fill(set, 1, {{kNumInput, c.in1}});
        fill(set, 2, {{kNumInput, c.in2}, {kNumOutput, c.out2}});
        // A disabled row counts for nothing.
        fill(set, 3, {{kEnable, "N"}, {kNumInput, "60000"}, {kNumOutput, "60000"}});
        const auto failure = Controllo_dati(set, texts);
        if (c.message.empty()) {
            EXPECT_FALSE(failure) << failure->message;
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->message, c.message);
        }
    }
}

// A disabled row with a blank address is skipped, and row 3 is still checked. Once that row is
// enabled, its blank address ends the list and row 3 is no longer checked. The document written
// afterwards loads back as row 1 only.
TEST(EtherNetIPCheck, DisabledRowWithBlankAddressDoesNotEndTheList) {
    const auto texts = test::Builtin_Texts();
    ScannerRules set;
    set.Reset();
    fill(set, 1);
    set.table.Set_Cell(kEnable, 2, "N");
    fill(set, 3, {{kTimePoll, "0"}});
    const auto failure = Controllo_dati(set, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->row, 3);
    EXPECT_EQ(failure->text, 4137);

    // An enabled row with a blank address ends it.
    set.table.Set_Cell(kEnable, 2, "Y");
    EXPECT_FALSE(Controllo_dati(set, texts));

    // Valid row 3: passes, and the file holds row 1 only.
    set.table.Set_Cell(kEnable, 2, "N");
    fill(set, 3);
    EXPECT_FALSE(Controllo_dati(set, texts));
    ScannerRules loaded;
    loaded.Reset();
    Load_Rules_Text(loaded, Rules_Document(set));
    EXPECT_EQ(loaded.table.Rule_Count(), 1);
}

// A target configuration with a signed two-byte parameter and a one-byte enumeration. The
// enumeration's name holds a comma, quotes and an ampersand, so writing and reading must escape
// them.
rd::TTargetConfig target(std::string name, std::int64_t value) {
    rd::TTargetConfig config;
    config.FileName = "/eds/device.eds";
    config.Size = "4";
    config.Format = "Assem151";
    config.AO_Name = "Config Assembly";
    config.AO_SizeBit = "24";
    rd::TTC_ParamObj p;
    p.BitSize = "16";
    p.ParamName = "Param3";
    p.Name = std::move(name);
    p.DataSizeByte = 2;
    p.DataType = 0xC7;
    p.Min = -5;
    p.Max = 1000;
    p.Default = 3;
    p.Value = value;
    rd::TTC_ParamObj mode;
    mode.BitSize = "8";
    mode.ParamName = "Param4";
    mode.Name = "Mode, \"quoted\"";
    mode.DataSizeByte = 1;
    mode.Enum = true;
    mode.ListEnum = {{0, "Off"}, {1, "On & ready"}};
    mode.EnumString = {"Off", "On & ready"};
    config.ListParamObject = {p, mode};
    return config;
}

TEST(EtherNetIPFile, RowsAndTargetConfigurationsRoundTrip) {
    ScannerRules set;
    set.Reset();
    fill(set, 1);
    fill(set, 2, {{kIPAddress, "10.0.0.2"}, {kMnemonic, "second"}});
    set.ArrTargetConf[1] = target("Offset", -2);
    const std::string doc = Rules_Document(set);
    // The root element opens the document, and a version comment follows its closing tag.
    EXPECT_EQ(doc.find("<EtherNetIP_Master_Access>"), 0U);
    EXPECT_NE(doc.find("</EtherNetIP_Master_Access>\n<!--SW_VERSION = 1.000-->"),
              std::string::npos);
    EXPECT_NE(doc.find("<row Enable=\"Y\" IP_Address=\"192.168.1.10\" Start_Input=\"0\""),
              std::string::npos);
    EXPECT_NE(doc.find("<TargetCong FileName=\"/eds/device.eds\" Size=\"4\""), std::string::npos);

    ScannerRules loaded;
    loaded.Reset();
    const auto report = Load_Rules_Text(loaded, doc);
    EXPECT_TRUE(report.Complete());
    EXPECT_EQ(loaded.table, set.table);
    // Only entry 1 was set, so entry 0 is still empty after loading.
    EXPECT_FALSE(loaded.ArrTargetConf[0]);
    ASSERT_TRUE(loaded.ArrTargetConf[1]);
    EXPECT_EQ(*loaded.ArrTargetConf[1], *set.ArrTargetConf[1]);

    // Attributes the file lacks take their defaults.
    Load_Rules_Text(loaded,
                    "<EtherNetIP_Master_Access><row IP_Address=\"10.0.0.9\"/>"
                    "</EtherNetIP_Master_Access>");
    // Enable and Reset_Data default to N, both header sizes to Default, and Poll Time to empty.
    EXPECT_EQ(loaded.table.Cell(kEnable, 1), "N");
    EXPECT_EQ(loaded.table.Cell(kDimHeaderTO, 1), "Default");
    EXPECT_EQ(loaded.table.Cell(kResetData, 1), "N");
    EXPECT_EQ(loaded.table.Cell(kTimePoll, 1), "");
}

TEST(EtherNetIPRows, TargetConfigurationsFollowTheirRows) {
    ScannerRules set;
    set.Reset();
    for (int r = 1; r <= 3; ++r) {
        fill(set, r, {{kMnemonic, "r" + std::to_string(r)}});
    }
    set.ArrTargetConf[1] = target("second", 1);
    set.ArrTargetConf[2] = target("third", 2);
    set.ArrTargetConf[9] = target("last", 9);

    // Target(r) reads entry r - 1. Inserting at row 2 moves rows 2 onward and their entries down
    // one, so the new row 2 has no configuration and starts enabled. "second" becomes Target(3),
    // and entry 9 drops off with row 10, which held no rule.
    set.Insert_Row(2);
    EXPECT_FALSE(set.Target(2));
    EXPECT_EQ(set.Target(3)->ListParamObject[0].Name, "second");
    EXPECT_EQ(set.Target(4)->ListParamObject[0].Name, "third");
    EXPECT_FALSE(set.Target(10));  // the last entry fell off with its row
    EXPECT_EQ(set.table.Cell(kMnemonic, 3), "r2");
    EXPECT_EQ(set.table.Cell(kEnable, 2), "Y");

    // Deleting row 3 moves everything after it up again.
    set.Delete_Row(3);
    EXPECT_EQ(set.Target(3)->ListParamObject[0].Name, "third");
    EXPECT_EQ(set.table.Cell(kMnemonic, 3), "r3");
    EXPECT_FALSE(set.Target(10));

    // A rule in the last row would fall off with its configuration: the insert is refused.
    set.table.Set_Cell(kIPAddress, 10, "192.168.1.10");
    set.ArrTargetConf[9] = target("last", 9);
    // The refused insert leaves rows and configurations where they were.
    EXPECT_FALSE(set.Insert_Row(2));
    EXPECT_EQ(set.Target(10)->ListParamObject[0].Name, "last");
    EXPECT_EQ(set.Target(3)->ListParamObject[0].Name, "third");
    EXPECT_EQ(set.table.Cell(kMnemonic, 3), "r3");
}

TEST(EtherNetIPImport, FillsTheFirstFreeRowFromTheConnection) {
    test::TempDir dir;
    const auto file = dir / "device.eds";
    test::Write_File(file, test::kScannerEds);
    rd::EdsDevice device;
    ASSERT_EQ(rd::Read_EDS_File(file, device), "");
    ASSERT_EQ(device.List_Conn.size(), 2U);

    ScannerRules set;
    set.Reset();
    fill(set, 1);
    // A row holding only an Instance T > O is not free.
    set.table.Set_Cell(kInstanceTO, 2, "5");
    set.ArrTargetConf[2] = target("old", 0);
    // Row 3 holds only a data segment, yet it still counts as free and is overwritten by the
    // import.
    set.table.Set_Cell(kDataSegment, 3, "0x09");
    const auto row = Import_Connection(set, device, device.List_Conn[0]);
    ASSERT_EQ(row, 3);
    const std::map<int, std::string> expected = {
        {kInstanceOT, "151"},
        {kConnPointOT, "150"},
        {kInstanceTO, "151"},
        {kConnPointTO, "100"},
        {kDimHeaderTO, "Default"},
        {kDimHeaderOT, "Default"},
        {kElectronicKey, kKey},
        {kDataSegment, "0x34,0x12,0x01,0x00,0x00"},
        {kEnable, "Y"},
        {kEnableKey, ""},
        {kIPAddress, ""},
    };
    for (const auto& [col, text] : expected) {
        EXPECT_EQ(set.table.Cell(col, 3), text) << col;
    }
    const auto* config = set.Target(3);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->FileName, file.string());
    EXPECT_EQ(config->ListParamObject.size(), 2U);

    // The data-segment editor's values come back into the row.
    auto edited = rd::CopyTargetConf(*config);
    edited.ListParamObject[0].Value = 0x0102;
    edited.ListParamObject[1].Value = 2;
    set.Set_Values(3, edited);
    EXPECT_EQ(set.table.Cell(kDataSegment, 3), "0x02,0x01,0x02,0x00,0x00");

    // Without the configuration size there is no target configuration.
    auto conn = device.List_Conn[0];
    conn.TargetConfSize.clear();
    set.table.Set_Cell(kInstanceTO, 4, "");
    // With TargetConfSize cleared, row 4 is filled but gets no target configuration and an empty
    // data segment.
    ASSERT_EQ(Import_Connection(set, device, conn), 4);
    EXPECT_FALSE(set.Target(4));
    EXPECT_EQ(set.table.Cell(kDataSegment, 4), "");

    // Every row taken: nothing changes.
    for (int r = 1; r <= kAdapters; ++r) {
        set.table.Set_Cell(kIPAddress, r, "10.0.0." + std::to_string(r));
    }
    const auto before = set.table;
    EXPECT_FALSE(Import_Connection(set, device, device.List_Conn[0]));
    EXPECT_EQ(set.table, before);
}

// count is the number of comma-separated items even when the list fails, e.g. "1,,2" counts 3 and
// "" counts 1. Items are decimal or 0x/0X hex from 0 to 255. A blank after a comma passes, while
// signs, inner blanks and a bare 0x fail.
TEST(EtherNetIPByteList, ReadsDecimalAndHexItems) {
    struct Case {
        const char* text;
        int count;
        bool valid;
    };
    const Case cases[] = {
        {"0x01, 0x00,255", 3, true}, {"0X0c", 1, true}, {"", 1, false},   {"1,,2", 3, false},
        {"256", 1, false},           {"-1", 1, false},  {"+1", 1, false}, {"0x100", 1, false},
        {"1 2", 1, false},           {"0x", 1, false},
    };
    for (const auto& c : cases) {
        const auto list = Read_Byte_List(c.text);
        EXPECT_EQ(list.count, c.count) << c.text;
        EXPECT_EQ(list.valid, c.valid) << c.text;
    }
}

}  // namespace
