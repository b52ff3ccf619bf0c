/*
 * Checks the CAN receive and transmit frame rules through MemberRules built from Receive_Member
 * and Transmit_Member, with helpers that fill a row and turn a check's result into its message
 * text. Each case starts from one valid row, changes one cell and compares the message, where an
 * empty message means no failure. Further tests cover the CobID range chosen by frame type, which
 * failure is reported first, which rows are skipped, loading with defaults, the saved layout and
 * the byte item lists.
 */
#include <gtest/gtest.h>

#include "member_test_util.h"
#include "rules/can.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::can;

// Enable, CobID, Type, Dimension, TimeOut, Byte1 .. Byte8, Mnemonic
const std::vector<std::string> kGoodRx = {
    "Y", "100", "2.0A (11 bits)", "2", "0", "5", "None", "", "", "", "", "", "", "m"};
// Enable, CobID, Type, Dimension, OnChange, OnCMD, OnTimer, Time, Byte1 .. Byte8, Mnemonic
const std::vector<std::string> kGoodTx = {
    "Y", "100", "2.0A (11 bits)", "1", "Y", "N", "N", "", "0", "", "", "", "", "", "", "", "m"};

// changed_col is 1-based and 0 leaves the row as given. The row is written into row 1 of grid 0
// before the receive check runs.
std::string check_rx(std::vector<std::string> row, int changed_col, std::string value) {
    MemberRules rules(Receive_Member());
    if (changed_col > 0) {
        row[static_cast<std::size_t>(changed_col - 1)] = std::move(value);
    }
    test::Fill(rules.Table(0), 1, row);
    return test::Message(Check_Receive(rules, test::Texts()));
}

// Same as check_rx, but for the transmit member and its check.
std::string check_tx(std::vector<std::string> row, int changed_col, std::string value) {
    MemberRules rules(Transmit_Member());
    if (changed_col > 0) {
        row[static_cast<std::size_t>(changed_col - 1)] = std::move(value);
    }
    test::Fill(rules.Table(0), 1, row);
    return test::Message(Check_Transmit(rules, test::Texts()));
}

// A CobID with surrounding spaces fails like text, so values are not trimmed. Limits are
// inclusive, so 100000000 and 1999 pass. With dimension 2 only Byte1 and Byte2 are checked.
TEST(CANRules, ReceiveChecksWithTheirMessages) {
    struct Case {
        int col;
        std::string value;
        std::string message;
    } cases[] = {
        {0, "", ""},
        {kRxCobID, "2048", "Error row 1!! CobID must be between 0 and 2047"},
        {kRxCobID, " 2047 ", "Error row 1!! CobID must be between 0 and 2047"},
        {kRxCobID, "abc", "Error row 1!! CobID must be between 0 and 2047"},
        {kRxDimension, "9", "Error row 1!! Dimension must be between 1 and 8"},
        {kRxDimension, "0", "Error row 1!! Dimension must be between 1 and 8"},
        {kRxTimeOut, "100000001",
         "Error row 1!! TimeOut must be between 0 and 100000000 milliseconds"},
        {kRxTimeOut, "100000000", ""},
        {kRxByte1, "2000", "Error row 1!! Byte1 must be between 0 and 1999 or None"},
        {kRxByte1, "1999", ""},
        {kRxByte1 + 1, "abc", "Error row 1!! Byte2 must be between 0 and 1999 or None"},
        // Bytes beyond the dimension are not looked at.
        {kRxByte1 + 2, "abc", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_rx(kGoodRx, c.col, c.value), c.message) << c.col << " " << c.value;
    }
}

// Under 2.0B the CobID limit widens to 536870911, quoted in hex. An empty type gets the wider
// limit too, while a 2.0A transmit rule keeps 2047.
TEST(CANRules, CobIdLimitFollowsTheType) {
    auto row = kGoodRx;
    row[kRxType - 1] = "2.0B (29 bits)";
    EXPECT_EQ(check_rx(row, kRxCobID, "2048"), "");
    EXPECT_EQ(check_rx(row, kRxCobID, "536870911"), "");
    EXPECT_EQ(check_rx(row, kRxCobID, "536870912"),
              "Error row 1!! CobID must be between 0x00000000 and 0x1FFFFFFF");
    // A missing type counts as not 11 bits.
    row[kRxType - 1] = "";
    EXPECT_EQ(check_rx(row, kRxCobID, "99999"), "");
    EXPECT_EQ(check_tx(kGoodTx, kTxCobID, "2048"),
              "Error row 1!! CobID must be between 0 and 2047");
}

// Row 2 has a bad Dimension and a bad TimeOut. The one reported is the Dimension, the earlier
// column, with its text index.
TEST(CANRules, FirstFailureInColumnOrderAndRowOrder) {
    MemberRules rules(Receive_Member());
    auto bad = kGoodRx;
    bad[kRxDimension - 1] = "9";
    bad[kRxTimeOut - 1] = "-5";
    test::Fill(rules.Table(0), 1, kGoodRx);
    test::Fill(rules.Table(0), 2, bad);
    const auto f = Check_Receive(rules, test::Texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, 3347);
    EXPECT_EQ(f->row, 2);
    EXPECT_EQ(f->column, kRxDimension);
}

// Row 1 is disabled with a bad CobID, row 2's key is only spaces, and row 3 has a bad Dimension.
// The check passes because the blank key ends the rules, and only row 1 counts as a rule.
TEST(CANRules, DisabledRulesAndRowsAfterTheBlankKeyAreNotChecked) {
    MemberRules rules(Receive_Member());
    auto disabled = kGoodRx;
    disabled[0] = "N";
    disabled[kRxCobID - 1] = "99999";
    test::Fill(rules.Table(0), 1, disabled);
    auto bad = kGoodRx;
    bad[kRxDimension - 1] = "x";
    test::Fill(rules.Table(0), 3, bad);
    rules.Table(0).Set_Cell(kRxCobID, 2, "  ");
    EXPECT_EQ(Check_Receive(rules, test::Texts()), std::nullopt);
    EXPECT_EQ(rules.Table(0).Rule_Count(), 1);

    // Saving keeps the disabled row unchanged, and rows after the blank key are not written back.
    test::TempDir dir;
    ASSERT_EQ(rules.Save(dir / kReceiveFile), "");
    MemberRules back(Receive_Member());
    back.Load(dir / kReceiveFile);
    EXPECT_EQ(back.Table(0).Cell(kRxCobID, 1), "99999");
    EXPECT_EQ(back.Table(0).Cell(kRxEnable, 1), "N");
    EXPECT_EQ(back.Table(0).Cell(kRxCobID, 3), "");
}

// Time is checked only while OnTimer is Y. Transmit bytes reach 3399 instead of 1999, and an empty
// Dimension fails.
TEST(CANRules, TransmitTimeOnlyWhileOnTimer) {
    EXPECT_EQ(check_tx(kGoodTx, kTxTime, "abc"), "");
    auto timer = kGoodTx;
    timer[kTxOnTimer - 1] = "Y";
    EXPECT_EQ(check_tx(timer, kTxTime, "abc"),
              "Error row 1!! Time must be between 0 and 100000000 milliseconds");
    EXPECT_EQ(check_tx(timer, kTxTime, "0"), "");
    EXPECT_EQ(check_tx(kGoodTx, kTxByte1, "3400"),
              "Error row 1!! Byte1 must be between 0 and 3399 or None");
    EXPECT_EQ(check_tx(kGoodTx, kTxDimension, ""),
              "Error row 1!! Dimension must be between 1 and 8");
}

// Absent attributes load with defaults: Enable Y, type 2.0A, OnChange Y and OnCMD N. Time becomes
// "0" only when OnTimer is Y and stays empty otherwise.
TEST(CANRules, LoadDefaultsAndFileLayout) {
    test::TempDir dir;
    test::Write_File(
        dir / kTransmitFile,
        "<Transmit_Frames>"
        "<row COBID=\"1\" Dim=\"2\" OnTimer=\"Y\"/>"
        "<row COBID=\"2\" Dim=\"2\"/>"
        "<row COBID=\"3\" Dim=\"2\" OnTimer=\"Y\" Time=\"50\" CAN_Type=\"2.0B (29 bits)\"/>"
        "</Transmit_Frames>");
    MemberRules tx(Transmit_Member());
    tx.Load(dir / kTransmitFile);
    const auto& t = tx.Table(0);
    EXPECT_EQ(t.Cell(kTxEnable, 1), "Y");
    EXPECT_EQ(t.Cell(kTxType, 1), "2.0A (11 bits)");
    EXPECT_EQ(t.Cell(kTxOnChange, 1), "Y");
    EXPECT_EQ(t.Cell(kTxOnCMD, 1), "N");
    EXPECT_EQ(t.Cell(kTxTime, 1), "0");
    EXPECT_EQ(t.Cell(kTxTime, 2), "");
    EXPECT_EQ(t.Cell(kTxTime, 3), "50");
    EXPECT_EQ(t.Cell(kTxType, 3), "2.0B (29 bits)");

    test::Write_File(dir / kReceiveFile, "<Receive_Frames><row COBID=\"7\"/></Receive_Frames>");
    MemberRules rx(Receive_Member());
    rx.Load(dir / kReceiveFile);
    // Receive rows keep an empty type when none is given, and get TimeOut "0" and Enable "Y".
    EXPECT_EQ(rx.Table(0).Cell(kRxType, 1), "");
    EXPECT_EQ(rx.Table(0).Cell(kRxTimeOut, 1), "0");
    EXPECT_EQ(rx.Table(0).Cell(kRxEnable, 1), "Y");

    // The saved file starts with the root and the version comment and writes attributes in a fixed
    // order; loading it back gives an equal table.
    ASSERT_EQ(tx.Save(dir / kTransmitFile), "");
    const std::string saved = test::Read_File(dir / kTransmitFile);
    EXPECT_EQ(saved.rfind("<Transmit_Frames>", 0), 0u) << saved;
    EXPECT_NE(saved.find("<!--SW_VERSION = 1.000-->"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<row Enable=\"Y\" COBID=\"1\" CAN_Type=\"2.0A (11 bits)\" Dim=\"2\" "
                         "OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"Y\" Time=\"0\" Byte1=\"\""),
              std::string::npos)
        << saved;
    MemberRules back(Transmit_Member());
    back.Load(dir / kTransmitFile);
    EXPECT_EQ(back.Table(0), tx.Table(0));
}

// Byte columns offer "None" first and then each position, so a position's item index is its value
// plus one. "none" matches ignoring case, and the receive grid has 513 rows.
TEST(CANRules, ByteItemsAreNoneThenThePositions) {
    const RuleTable rx(*Receive_Member().grids[0]);
    const auto items = rx.Items(kRxByte1, 1);
    ASSERT_EQ(items.size(), 2001u);
    EXPECT_EQ(items.front(), "None");
    EXPECT_EQ(items[1], "0");
    EXPECT_EQ(items.back(), "1999");
    EXPECT_EQ(rx.Item_Index(kRxByte1, 1, "none"), 0);
    EXPECT_EQ(rx.Item_Index(kRxByte1, 1, "12"), 13);
    const RuleTable tx(*Transmit_Member().grids[0]);
    EXPECT_EQ(tx.Items(kTxByte1 + 7, 1).back(), "3399");
    EXPECT_EQ(Receive_Member().grids[0]->rows, 513);
}

}  // namespace
