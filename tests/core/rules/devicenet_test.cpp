/*
 * Tests the network list and the per-slave byte offsets derived from it. Check_Net reports the
 * first failing row. Load_Slave_DN turns each saved network row into a TSlave_DN whose input and
 * output byte tables have one row per byte. Load_Offset_Slave_DN fills those tables from the
 * offset file, matching blocks to slaves in order, and Save_Offset_Slave_DN writes them back.
 * Check_Data then looks for an output position used by two slave bytes.
 */
#include <gtest/gtest.h>

#include "member_test_util.h"
#include "rules/devicenet.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::devicenet;

TEST(DNetRules, ChecksInOrderOnEveryRule) {
    // Fills the rows before `at` with a valid rule, so the row under test sits at position `at`.
    auto run = [](std::vector<std::string> row, int at = 1) {
        MemberRules rules(Net_Member());
        for (int r = 1; r < at; ++r) {
            test::Fill(rules.Table(0), r, {"1", "2", "3", "m"});
        }
        test::Fill(rules.Table(0), at, row);
        return test::Message(Check_Net(rules, test::Texts()));
    };
    EXPECT_EQ(run({"63", "0", "65535", ""}), "");
    // Checks go in column order: the bad ID is reported even though both counts are not numbers
    // either.
    EXPECT_EQ(run({"64", "x", "x"}), "Error in row 1!! ID must be 0 or 63");
    EXPECT_EQ(run({"0", "65536", "x"}), "Error in row 1!! Number Byte IN must be 0 or 65535");
    EXPECT_EQ(run({"0", "1", "-1"}), "Error in row 1!! Number Byte OUT must be 0 or 65535");
    // The 64th row is a rule like the others.
    EXPECT_EQ(run({"64", "1", "1"}, 64), "Error in row 64!! ID must be 0 or 63");
}

TEST(DNetRules, KeyIsNotTrimmed) {
    MemberRules rules(Net_Member());
    EXPECT_EQ(rules.Table(0).Rows(), 65);
    test::Fill(rules.Table(0), 1, {"1", "2", "3"});
    test::Fill(rules.Table(0), 2, {" ", "2", "3"});
    test::Fill(rules.Table(0), 4, {"5", "2", "3"});
    // Row 3 is empty, so row 4 lies past the list; row 2's single blank is not empty and counts as
    // a rule.
    EXPECT_EQ(rules.Table(0).Rule_Count(), 2);
    // A blank ID is not a number: the rule fails rather than ending the list.
    EXPECT_EQ(test::Message(Check_Net(rules, test::Texts())),
              "Error in row 2!! ID must be 0 or 63");
    test::TempDir dir;
    // With row 2's ID emptied, only row 1 comes back after save and load, and its missing Mnemonic
    // loads as empty.
    rules.Table(0).Set_Cell(kNetID, 2, "");
    ASSERT_EQ(rules.Save(dir / kNetFile), "");
    MemberRules back(Net_Member());
    back.Load(dir / kNetFile);
    EXPECT_EQ(back.Table(0).Rule_Count(), 1);
    EXPECT_EQ(back.Table(0).Cell(kNetMnemonic, 1), "");
    EXPECT_EQ(test::Read_File(dir / kNetFile).rfind("<DNET_Net>", 0), 0u);
}

// Slave 5 has 2 input and 3 output bytes; slave 9 has a non-numeric input count.
std::vector<TSlave_DN> two_slaves(const test::TempDir& dir) {
    test::Write_File(dir / kNetFile,
                     "<DNET_Net><row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"a\"/>"
                     "<row ID=\"9\" NB_IN=\"x\" NB_OUT=\"1\" Mnemonic=\"b\"/></DNET_Net>");
    return Load_Slave_DN(dir / kNetFile);
}

// A column of a slave's byte table, one entry per byte.
std::vector<std::string> column(const core::rules::RuleTable& t, int col) {
    // Row 0 is skipped; rows 1 onward hold one byte each.
    std::vector<std::string> cells;
    for (int r = 1; r < t.Rows(); ++r) {
        cells.push_back(t.Cell(col, r));
    }
    return cells;
}

void set_offsets(core::rules::RuleTable& t, const std::vector<std::string>& offsets) {
    for (std::size_t j = 0; j < offsets.size(); ++j) {
        t.Set_Cell(kByteOffset, static_cast<int>(j) + 1, offsets[j]);
    }
}

TEST(DefOffset, SlavesFromTheNetworkFileWithOffsetsFromTheirNodes) {
    test::TempDir dir;
    EXPECT_TRUE(Load_Slave_DN(dir / kNetFile).empty());
    auto slaves = two_slaves(dir);
    ASSERT_EQ(slaves.size(), 2u);
    EXPECT_EQ(slaves[0].ByteIN, 2);
    EXPECT_EQ(column(slaves[0].Bytes_OUT, kByteOffset),
              (std::vector<std::string>{"None", "None", "None"}));
    EXPECT_EQ(column(slaves[0].Bytes_OUT, kByteIndex), (std::vector<std::string>{"0", "1", "2"}));
    // A non-numeric NB_IN gives 0 input bytes, while the raw text is kept.
    EXPECT_EQ(slaves[1].ByteIN, 0);
    EXPECT_EQ(slaves[1].NB_IN, "x");

    // Blocks go to slaves in order. Slave 5 has only two input bytes, so its third ByteIN row is
    // dropped. Bytes with no row in the file stay at None, and a missing Mnemonic becomes empty.
    test::Write_File(dir / kOffsetFile,
                     "<Define_Offset>"
                     "<Nodo_DNET><ByteIN><row Offset=\"4\" Mnemonic=\"i0\"/><row Offset=\"5\"/>"
                     "<row Offset=\"6\"/></ByteIN>"
                     "<ByteOUT><row Offset=\"10\" Mnemonic=\"o0\"/></ByteOUT></Nodo_DNET>"
                     "<Nodo_DNET><ByteOUT><row Offset=\"11\"/></ByteOUT></Nodo_DNET>"
                     "<Nodo_DNET><ByteOUT><row Offset=\"12\"/></ByteOUT></Nodo_DNET>"
                     "</Define_Offset>");
    Load_Offset_Slave_DN(dir / kOffsetFile, slaves);
    EXPECT_EQ(column(slaves[0].Bytes_IN, kByteOffset), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(column(slaves[0].Bytes_IN, kByteMnemonic), (std::vector<std::string>{"i0", ""}));
    EXPECT_EQ(column(slaves[0].Bytes_OUT, kByteOffset),
              (std::vector<std::string>{"10", "None", "None"}));
    EXPECT_EQ(column(slaves[1].Bytes_OUT, kByteOffset), (std::vector<std::string>{"11"}));

    // Reloading the network and then the saved offsets rebuilds equal slaves, None placeholders
    // included.
    ASSERT_EQ(Save_Offset_Slave_DN(dir / kOffsetFile, slaves), "");
    const auto saved = test::Read_File(dir / kOffsetFile);
    EXPECT_EQ(saved.rfind("<Define_Offset>", 0), 0u) << saved;
    EXPECT_NE(saved.find("<row Offset=\"None\" Mnemonic=\"\""), std::string::npos) << saved;
    auto back = two_slaves(dir);
    Load_Offset_Slave_DN(dir / kOffsetFile, back);
    EXPECT_EQ(back, slaves);
}

TEST(DefOffset, AnOutputPositionClaimedTwiceFails) {
    test::TempDir dir;
    auto slaves = two_slaves(dir);
    set_offsets(slaves[0].Bytes_IN, {"10", "10"});
    set_offsets(slaves[0].Bytes_OUT, {"None", "10", "1439"});
    // Two input bytes at 10 pass, so only output positions are compared; an output at 10 once and
    // one at 1439 are accepted.
    EXPECT_EQ(Check_Data(slaves, test::Texts()), std::nullopt);
    set_offsets(slaves[1].Bytes_OUT, {"10"});
    // Slave 9 byte 0 now also claims 10, which slave 5 byte 1 already holds; the failure points at
    // the later slave and byte, by index.
    const auto f = Check_Data(slaves, test::Texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message,
              "Error in ByteOUT! The same byte of LoRaWAN is used in two bytes DeviceNet.\n\r"
              "( First ID = 5 Byte = 1, Second ID = 9 Byte = 0)");
    EXPECT_EQ(f->slave, 1);
    EXPECT_EQ(f->byte, 0);
    // A position outside the array claims nothing.
    set_offsets(slaves[0].Bytes_OUT, {"5000", "-3", "x"});
    set_offsets(slaves[1].Bytes_OUT, {"5000"});
    EXPECT_EQ(Check_Data(slaves, test::Texts()), std::nullopt);
    EXPECT_EQ(RuleTable(Byte_IN_Schema()).Items(kByteOffset, 1).size(), 1441u);
}

}  // namespace
