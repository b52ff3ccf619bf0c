/*
 * Exercises the PDO and SDO rule sets. Each test builds a MemberRules from a member description
 * and fills 1-based rows of its tables with test::Fill. It then either runs the matching Check_
 * function and compares the first failure's message, or saves to a temporary directory and loads
 * the file back. Table 0 is the receive or read list and table 1 the transmit or write list. Each
 * check case alters one cell of a row that otherwise passes, so the expected message names only
 * that cell's rule.
 */
#include <gtest/gtest.h>

#include "member_test_util.h"
#include "rules/canopen.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::canopen;

// COB-ID, Dimension, Add B1 .. Add B8, TimeOut, Mnemonic
const std::vector<std::string> kPdoRx = {"385", "2", "0", "1", "", "", "", "", "", "", "100", "m"};
// COB-ID, Dimension, Add B1 .. Add B8, Send Time, On Change, Mnemonic
const std::vector<std::string> kPdoTx = {"513", "1", "10", "",  "",  "", "",
                                         "",    "",  "",   "0", "Y", "m"};

// Puts a valid receive row in row 1 of table 0, then writes `row`, with column `col` set to
// `value`, into row 1 of table `grid`; col 0 leaves the row as it is. For grid 0 the second fill
// replaces the first, so the altered row is the one checked. Returns the first failure's message,
// which is empty when every rule passes.
std::string pdo(int grid, std::vector<std::string> row, int col, std::string value) {
    MemberRules rules(PDO_Member());
    if (col > 0) {
        // Columns are numbered from 1 and the vector from 0, hence col - 1.
        row[static_cast<std::size_t>(col - 1)] = std::move(value);
    }
    test::Fill(rules.Table(0), 1, kPdoRx);
    test::Fill(rules.Table(grid), grid == 0 ? 1 : 1, row);
    return test::Message(Check_PDO(rules, test::Texts()));
}

// Dimension decides which address bytes are checked: the receive row has Dimension 2, so Add B1
// and Add B2 are checked and a bad Add B3 passes. A blank Add B1 fails like an out-of-range one.
// Send Time allows up to 100000000, while TimeOut allows only up to 65535.
TEST(PDORules, ChecksWithTheirMessages) {
    struct Case {
        int grid;
        int col;
        const char* value;
        const char* message;
    } cases[] = {
        {0, 0, "", ""},
        {0, kPdoCobID, "2048",
         "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {0, kPdoDimension, "0", "Error row 1!! [Receive PDO] Dimension must be between 1 and 8"},
        {0, kPdoAddB1, "", "Error row 1!! [Receive PDO] Address Byte1 must be between 0 and 1499"},
        {0, kPdoAddB1 + 1, "1500",
         "Error row 1!! [Receive PDO] Address Byte2 must be between 0 and 1499"},
        // Add B3 is beyond the dimension.
        {0, kPdoAddB1 + 2, "1500", ""},
        {0, kPdoTime, "65536", "Error row 1!! [Receive PDO] TimeOut must be between 0 and 65535"},
        {1, 0, "", ""},
        {1, kPdoCobID, "-1", "Error row 1!! [Transmit PDO] COB-ID must be between 0x000 and 0x7FF"},
        {1, kPdoAddB1, "1500",
         "Error row 1!! [Transmit PDO] Address Byte1 must be between 0 and 1499"},
        {1, kPdoTime, "100000001",
         "Error row 1!! [Transmit PDO] Send Time must be between 0 and 100000000"},
        {1, kPdoTime, "100000000", ""},
    };
    // grid picks the matching template, and the streamed grid, column and value identify a failing
    // case.
    for (const auto& c : cases) {
        EXPECT_EQ(pdo(c.grid, c.grid == 0 ? kPdoRx : kPdoTx, c.col, c.value), c.message)
            << c.grid << " " << c.col << " " << c.value;
    }
}

// Table 0 starts with 31 rows and an empty column 1. Both tables then hold a bad row, yet the
// failure reported is receive row 2, so the receive list is checked in full before the transmit
// list. f->text is the id of the message text.
TEST(PDORules, ReceiveListBeforeTransmitListAndNoEnableColumn) {
    MemberRules rules(PDO_Member());
    EXPECT_EQ(rules.Table(0).Rows(), 31);
    EXPECT_EQ(rules.Table(0).Cell(1, 1), "");
    auto bad_rx = kPdoRx;
    bad_rx[kPdoTime - 1] = "x";
    auto bad_tx = kPdoTx;
    bad_tx[kPdoCobID - 1] = "x";
    test::Fill(rules.Table(0), 1, kPdoRx);
    test::Fill(rules.Table(0), 2, bad_rx);
    test::Fill(rules.Table(1), 1, bad_tx);
    const auto f = Check_PDO(rules, test::Texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->grid, 0);
    EXPECT_EQ(f->row, 2);
    EXPECT_EQ(f->text, 3579);
}

// Transmit row 2 gets a single blank as its COB-ID. After loading, the transmit table holds one
// rule and row 3's COB-ID is empty: the blank key, taken as empty, ends the list, so row 3 does
// not come back.
TEST(PDORules, SaveThenLoadGivesTheSameRules) {
    MemberRules rules(PDO_Member());
    test::Fill(rules.Table(0), 1, kPdoRx);
    test::Fill(rules.Table(1), 1, kPdoTx);
    test::Fill(rules.Table(1), 2, kPdoTx);
    rules.Table(1).Set_Cell(kPdoCobID, 2, " ");
    test::Fill(rules.Table(1), 3, kPdoTx);
    test::TempDir dir;
    // Save returns an empty string when it succeeds.
    ASSERT_EQ(rules.Save(dir / kPDOFile), "");
    const auto saved = test::Read_File(dir / kPDOFile);
    EXPECT_EQ(saved.rfind("<PDO_CANopen>", 0), 0u) << saved;
    EXPECT_NE(saved.find("<Receive_PDO>"), std::string::npos);
    EXPECT_NE(saved.find("<row COB-ID=\"513\" Dimension=\"1\" Address_B1=\"10\""),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("Send_Time=\"0\" On_Change=\"Y\" Mnemonic=\"m\""), std::string::npos);
    MemberRules back(PDO_Member());
    back.Load(dir / kPDOFile);
    EXPECT_EQ(back.Table(0), rules.Table(0));
    EXPECT_EQ(back.Table(1).Rule_Count(), 1);
    EXPECT_EQ(back.Table(1).Cell(kPdoCobID, 3), "");
}

// ID Device, Index, SubIndex, N Byte, Poll Time, Add Byte1 .. Add Byte4, Mnemonic
const std::vector<std::string> kSdoRead = {"1", "4096", "0", "2", "1", "0", "1", "", "", "m"};
// ... Poll Time, On Change, Add Byte1 .. Add Byte4, Mnemonic
const std::vector<std::string> kSdoWrite = {"127",  "65535", "255", "1", "0", "N",
                                            "1499", "",      "",    "",  "m"};

// Writes the read or write template, with column col set to value, into row 1 of table grid and
// returns the first failure's message; col 0 keeps the template unchanged.
std::string sdo_client(int grid, int col, std::string value) {
    MemberRules rules(SDO_Client_Member());
    auto row = grid == 0 ? kSdoRead : kSdoWrite;
    if (col > 0) {
        row[static_cast<std::size_t>(col - 1)] = std::move(value);
    }
    test::Fill(rules.Table(grid), 1, row);
    return test::Message(Check_SDO_Client(rules, test::Texts()));
}

// The write list has an On Change column after Poll Time, so kCliPollTime + 2 is Address Byte2 in
// the read list but Address Byte1 in the write list. Poll Time starts at 1 for reads and at 0 for
// writes.
TEST(SDOClientRules, ChecksWithTheirMessages) {
    EXPECT_EQ(sdo_client(0, 0, ""), "");
    EXPECT_EQ(sdo_client(1, 0, ""), "");
    EXPECT_EQ(sdo_client(0, kCliDevice, "0"),
              "Error row 1!! [SDO Read] Device ID must be between 1 and 127");
    EXPECT_EQ(sdo_client(0, kCliIndex, "4095"),
              "Error row 1!! [SDO Read] Index must be between 0x1000 and 0xFFFF");
    EXPECT_EQ(sdo_client(0, kCliSubIndex, "256"),
              "Error row 1!! [SDO Read] SubIndex must be between 0x00 and 0xFF");
    EXPECT_EQ(sdo_client(0, kCliNByte, "3"), "Error row 1!! [SDO Read] N Byte must be 1 or 2 or 4");
    EXPECT_EQ(sdo_client(0, kCliPollTime, "0"),
              "Error row 1!! [SDO Read] Poll Time must be between 1 and 100000000");
    // The read template has N Byte 2, so only Address Byte1 and Address Byte2 are checked.
    EXPECT_EQ(sdo_client(0, kCliPollTime + 2, ""),
              "Error row 1!! [SDO Read] Address Byte2 must be between 0 and 1499");
    // N Byte 2: Add Byte3 is not looked at; N Byte 4 needs all four.
    EXPECT_EQ(sdo_client(0, kCliPollTime + 3, "x"), "");
    EXPECT_EQ(sdo_client(0, kCliNByte, "4"),
              "Error row 1!! [SDO Read] Address Byte3 must be between 0 and 1499");
    EXPECT_EQ(sdo_client(1, kCliPollTime, "-1"),
              "Error row 1!! [SDO Write] Poll Time must be between 0 and 100000000");
    EXPECT_EQ(sdo_client(1, kCliPollTime + 2, "1500"),
              "Error row 1!! [SDO Write] Address Byte1 must be between 0 and 1499");
    // The write template has N Byte 1; raising it to 2 brings its blank Address Byte2 into the
    // check.
    EXPECT_EQ(sdo_client(1, kCliNByte, "2"),
              "Error row 1!! [SDO Write] Address Byte2 must be between 0 and 1499");
}

// Index, SubIndex, N Byte, Add Byte1 .. Add Byte4, Mnemonic
TEST(SDOServerRules, ChecksWithTheirMessages) {
    // Rows shorter than the table leave their later columns empty, which passes when N Byte leaves
    // those address bytes unchecked.
    auto run = [](int grid, std::vector<std::string> row) {
        MemberRules rules(SDO_Server_Member());
        test::Fill(rules.Table(grid), 1, row);
        return test::Message(Check_SDO_Server(rules, test::Texts()));
    };
    // 24575 and 8192 are 0x5FFF and 0x2000, the two ends of the allowed Index range; 8191 and
    // 24576 lie just outside it.
    EXPECT_EQ(run(0, {"24575", "0", "1", "0", "", "", "", ""}), "");
    EXPECT_EQ(run(0, {"8191", "0", "1", "0"}),
              "Error row 1!! [SDO in Read] Index must be between 0x2000 and 0x5FFF");
    EXPECT_EQ(run(1, {"24576", "0", "1", "0"}),
              "Error row 1!! [SDO in Write] Index must be between 0x2000 and 0x5FFF");
    EXPECT_EQ(run(1, {"8192", "x", "1", "0"}),
              "Error row 1!! [SDO in Write] SubIndex must be between 0x00 and 0xFE");
    // 255 is above the highest sub-index a record may have.
    EXPECT_EQ(run(0, {"8192", "255", "1", "0"}),
              "Error row 1!! [SDO in Read] SubIndex must be between 0x00 and 0xFE");
    EXPECT_EQ(run(0, {"8192", "254", "1", "0"}), "");
    EXPECT_EQ(run(0, {"8192", "0", "0", "0"}),
              "Error row 1!! [SDO in Read] N Byte must be 1 or 2 or 4");
    EXPECT_EQ(run(0, {"8192", "0", "4", "0", "1", "2", "1500"}),
              "Error row 1!! [SDO in Read] Address Byte4 must be between 0 and 1499");
    // N Byte 2 leaves the non-numeric Address Byte3 and Address Byte4 unchecked.
    EXPECT_EQ(run(1, {"8192", "0", "2", "0", "1", "x", "x"}), "");
}

// Objects one object dictionary cannot hold: the same object twice, in one list or in both,
// and data at sub-index 0 of an index that has other sub-indexes. Sub-index 0 alone is a plain
// variable and passes.
TEST(SDOServerRules, ObjectsOneDictionaryCannotHoldNameBothRows) {
    struct Row {
        int grid;
        std::string index, sub;
    };
    struct Case {
        std::vector<Row> rows;
        std::string message;
    };
    // The later row is reported and names the earlier one. The last case passes: 0x2000 and 0x2001
    // hold only sub-index 0, and 0x2002 uses sub-indexes 1 and 3, with a gap and no sub-index 0.
    const Case cases[] = {
        {{{0, "8192", "1"}, {1, "8192", "1"}},
         "Error row 1!! [SDO in Write] Index 0x2000 SubIndex 0x01 is also in [SDO in Read] row 1: "
         "an object can be described only once"},
        {{{0, "8192", "10"}, {0, "8193", "1"}, {0, "8192", "10"}},
         "Error row 3!! [SDO in Read] Index 0x2000 SubIndex 0x0A is also in [SDO in Read] row 1: "
         "an object can be described only once"},
        {{{0, "8192", "2"}, {1, "8192", "0"}},
         "Error row 1!! [SDO in Write] SubIndex 0 of Index 0x2000 holds the number of its "
         "sub-indexes: it cannot carry data while the Index has other sub-indexes"},
        {{{0, "8192", "0"}, {1, "8193", "0"}, {1, "8194", "1"}, {1, "8194", "3"}}, ""},
    };
    // rows[] counts the rows used in each table, so every Row goes to the next row of its own
    // list. N Byte 1 and Address Byte1 0 keep each row valid on its own, leaving only the
    // cross-row rule to fail.
    for (const auto& c : cases) {
        MemberRules rules(SDO_Server_Member());
        int rows[2] = {0, 0};
        for (const auto& r : c.rows) {
            test::Fill(rules.Table(r.grid), ++rows[r.grid], {r.index, r.sub, "1", "0"});
        }
        EXPECT_EQ(test::Message(Check_SDO_Server(rules, test::Texts())), c.message);
    }
}

// The write table has 501 rows. Blank Address_B3 and Address_B4 are still written as empty
// attributes, the read section comes before the write section, and the empty write table writes no
// row.
TEST(SDOServerRules, KeyIsTheIndexAndEveryAttributeIsWritten) {
    MemberRules rules(SDO_Server_Member());
    EXPECT_EQ(rules.Table(1).Rows(), 501);
    test::Fill(rules.Table(0), 1, {"8192", "1", "2", "3", "4", "", "", "x"});
    test::Fill(rules.Table(0), 2, {"", "1", "2"});
    test::TempDir dir;
    ASSERT_EQ(rules.Save(dir / kSDOServerFile), "");
    const auto saved = test::Read_File(dir / kSDOServerFile);
    EXPECT_NE(saved.find("<row Index=\"8192\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"3\" "
                         "Address_B2=\"4\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"x\""),
              std::string::npos)
        << saved;
    EXPECT_LT(saved.find("<SDO_Read"), saved.find("<SDO_Write"));
    EXPECT_EQ(saved.find("<row", saved.find("<SDO_Write")), std::string::npos) << saved;
}

}  // namespace
