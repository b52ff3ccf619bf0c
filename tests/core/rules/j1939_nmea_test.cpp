/*
 * Checks the J1939 and NMEA 2000 receive and transmit rule tables: each kind's data check and the
 * loading, defaulting and saving of its file. Each kind is a MemberRules built from its member
 * description. Its first table is filled row by row from string vectors in the column order listed
 * above the helpers. test::Message gives the failure's text, or an empty string when the check
 * passes. The list of rules ends at the first row with an empty PGN, and a byte budget is checked
 * over the whole list.
 */
#include <gtest/gtest.h>

#include "member_test_util.h"
#include "rules/j1939_nmea.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::j1939_nmea;

// Data Page, PGN, SA, TP, Start, N Byte, Cancel Data, On Request, Time, Mnemonic
std::vector<std::string> rx_j1939(std::string tp, std::string start, std::string n) {
    // A valid receive row with PGN 65280 and On Request N, so the cases vary only the TP, Start
    // and N Byte cells.
    return {"0", "65280", "0", tp, start, n, "N", "N", "1000", "m"};
}

std::string check_rx_j1939(const std::vector<std::string>& row) {
    MemberRules rules(Receive_J1939_Member());
    test::Fill(rules.Table(0), 1, row);
    return test::Message(Check_Receive_J1939(rules, test::Texts()));
}

// With TP Y, start and count share one range: 1785 plus 0 passes, 1785 plus 1 fails, and an empty
// count fails the sum check. With TP N the two are filled together or both left empty, each from 1
// to 8, with a sum below 9: 3 plus 5 passes and 3 plus 6 fails. Time is checked only when On
// Request is Y, where 1 fails and 2 passes.
TEST(ReceiveJ1939Rules, ChecksWithTheirMessages) {
    struct Case {
        std::vector<std::string> row;
        const char* message;
    } cases[] = {
        {rx_j1939("N", "", ""), ""},
        {{" ", "1", "0", "N"}, "Error in row 1!! Data Page must be 0 or 1"},
        {{"1", "65536", "0", "N"}, "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
        {{"1", "0", "240", "N"}, "Error in row 1!! Source Address must be between 0 and 239"},
        {rx_j1939("Y", "1785", "0"), ""},
        {rx_j1939("Y", "1785", "1"),
         "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {rx_j1939("Y", "1786", "0"), "Error in row 1!! Start Byte must be between 0 and 1785"},
        {rx_j1939("Y", "0", ""),
         "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
        {rx_j1939("N", "3", ""),
         "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
        {rx_j1939("N", "", "3"),
         "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
        {rx_j1939("N", "0", "1"), "Error in row 1!! The Start Byte must be between 1 and 8"},
        {rx_j1939("N", "1", "9"), "Error in row 1!! The Number Bytes must be between 1 and 8"},
        {rx_j1939("N", "3", "6"),
         "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
        {rx_j1939("N", "3", "5"), ""},
        {{"0", "1", "0", "N", "", "", "N", "Y", "1"},
         "Error in row 1!! Time(ms) must be between 0 and 10000000"},
        {{"0", "1", "0", "N", "", "", "N", "Y", "2"}, ""},
        {{"0", "1", "0", "N", "", "", "N", "N", "x"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_rx_j1939(c.row), c.message) << c.row[3] << c.row[4] << c.row[5];
    }
}

TEST(ReceiveJ1939Rules, ByteBudgetOverTheWholeList) {
    MemberRules rules(Receive_J1939_Member());
    // Each row with TP N and no byte range counts 8 bytes: 180 rows make 1440, the maximum, and
    // row 181 goes over it and is the row reported.
    for (int r = 1; r <= 180; ++r) {
        test::Fill(rules.Table(0), r, rx_j1939("N", "", ""));
    }
    EXPECT_EQ(Check_Receive_J1939(rules, test::Texts()), std::nullopt);
    test::Fill(rules.Table(0), 181, rx_j1939("N", "", ""));
    const auto f = Check_Receive_J1939(rules, test::Texts());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error!! Too many bytes of data, the max number is 1440");
    EXPECT_EQ(f->row, 181);
    // The budget is tested before the rule's Time.
    rules.Table(0).Set_Cell(kRjOnRequest, 181, "Y");
    rules.Table(0).Set_Cell(kRjTime, 181, "0");
    EXPECT_EQ(Check_Receive_J1939(rules, test::Texts())->text, 4345);
}

TEST(ReceiveJ1939Rules, KeyIsThePGNUntrimmed) {
    MemberRules rules(Receive_J1939_Member());
    test::Fill(rules.Table(0), 1, rx_j1939("N", "", ""));
    test::Fill(rules.Table(0), 2, rx_j1939("N", "", ""));
    // A single space is not empty, so row 2 still counts as a rule and fails the PGN check. Row 3
    // is empty and ends the list, leaving row 4 out of the count of 2.
    rules.Table(0).Set_Cell(kRjPGN, 2, " ");
    test::Fill(rules.Table(0), 4, rx_j1939("N", "", ""));
    EXPECT_EQ(rules.Table(0).Rule_Count(), 2);
    EXPECT_EQ(test::Message(Check_Receive_J1939(rules, test::Texts())),
              "Error in row 2!! PGN must be between 0x0000 and 0xFFFF");
}

TEST(ReceiveJ1939Rules, LoadDefaultsAndSaveLoad) {
    test::TempDir dir;
    // Only DP, PGN and SA are given; loading fills the other cells of the row with defaults.
    test::Write_File(dir / kReceiveJ1939File,
                     "<Receive_J1939><row DP=\"1\" PGN=\"5\" SA=\"3\"/></Receive_J1939>");
    MemberRules rules(Receive_J1939_Member());
    rules.Load(dir / kReceiveJ1939File);
    const auto& t = rules.Table(0);
    EXPECT_EQ(t.Cell(kRjTP, 1), "N");
    EXPECT_EQ(t.Cell(kRjDelete, 1), "N");
    EXPECT_EQ(t.Cell(kRjOnRequest, 1), "N");
    EXPECT_EQ(t.Cell(kRjTime, 1), "1000");
    EXPECT_EQ(t.Cell(kRjStart, 1), "");
    EXPECT_EQ(t.Cell(1, 2), "");
    ASSERT_EQ(rules.Save(dir / kReceiveJ1939File), "");
    // Saving writes every attribute of the row, defaults included, in this order.
    EXPECT_NE(test::Read_File(dir / kReceiveJ1939File)
                  .find("<row DP=\"1\" PGN=\"5\" SA=\"3\" TP=\"N\" TP_Start=\"\" TP_NByte=\"\" "
                        "Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\""),
              std::string::npos);
    MemberRules back(Receive_J1939_Member());
    back.Load(dir / kReceiveJ1939File);
    EXPECT_EQ(back.Table(0), rules.Table(0));
}

// PGN, SA, TP, FP, Start, N Byte, Cancel Data, Mnemonic
TEST(ReceiveNMEARules, FramingAndBudget) {
    auto run = [](std::vector<std::string> row) {
        MemberRules rules(Receive_NMEA_Member());
        test::Fill(rules.Table(0), 1, row);
        return test::Message(Check_Receive_NMEA(rules, test::Texts()));
    };
    // With fast packets and no TP, start plus count may reach 223: 200 plus 23 passes and 200 plus
    // 24 fails.
    EXPECT_EQ(run({"131071", "239", "N", "Y", "200", "23"}), "");
    EXPECT_EQ(run({"131071", "239", "N", "Y", "200", "24"}),
              "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 223");
    // A huge count must not wrap the sum round into the range.
    EXPECT_EQ(run({"1", "0", "N", "Y", "200", "2147483647"}),
              "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 223");
    EXPECT_EQ(run({"1", "0", "N", "Y", "224", "0"}),
              "Error in row 1!! Start Byte must be between 0 and 223");
    // The transport protocol wins over fast packets.
    EXPECT_EQ(run({"1", "0", "Y", "Y", "1000", "500"}), "");
    EXPECT_EQ(run({"1", "0", "Y", "Y", "1000", "786"}),
              "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785");
    // NMEA allows PGNs up to 0x1FFFF, so 131072 fails where 131071 passed above.
    EXPECT_EQ(run({"131072", "0"}), "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF");
    EXPECT_EQ(run({"1", "240"}), "Error in row 1!! Source Address must be between 0 and 239");
    EXPECT_EQ(run({"1", "0", "N", "N", "", "4"}),
              "Error in row 1!! Start Byte and Number Bytes must be both compiled");
    // With neither TP nor fast packets the bytes must fit in 8: 2 plus 7 is 9 and fails.
    EXPECT_EQ(run({"1", "0", "N", "N", "2", "7"}),
              "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9");
    // A count of 513 under TP stays inside the 1785 range but exceeds the list's 512-byte budget,
    // which is reported without a row.
    EXPECT_EQ(run({"1", "0", "Y", "N", "0", "513"}),
              "Error!! Too many bytes of data, the max number is 512");

    MemberRules rules(Receive_NMEA_Member());
    EXPECT_EQ(rules.Table(0).Rows(), 63);
    test::Fill(rules.Table(0), 1, {"1", "0", "N", "N", "", ""});
    test::Fill(rules.Table(0), 2, {"", "0"});
    test::Fill(rules.Table(0), 3, {"x"});
    // Row 2's empty PGN ends the list, so row 3's x is neither counted nor checked and only row 1
    // is a rule.
    EXPECT_EQ(rules.Table(0).Rule_Count(), 1);
    EXPECT_EQ(Check_Receive_NMEA(rules, test::Texts()), std::nullopt);
}

// Priority, Data Page, PGN, SA, Num Byte, Request, Data Change, On Timer, Send Timer, Mnemonic
std::vector<std::string> tx_j1939(std::string bytes) {
    return {"3", "0", "61444", "255", std::move(bytes), "N", "N", "N", "", "m"};
}

// Fills rows from 1 in the given order and checks them together, so budget cases can span rows.
std::string check_tx_j1939(std::vector<std::vector<std::string>> rows) {
    MemberRules rules(Transmit_J1939_Member());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        test::Fill(rules.Table(0), static_cast<int>(i) + 1, rows[i]);
    }
    return test::Message(Check_Transmit_J1939(rules, test::Texts()));
}

TEST(TransmitJ1939Rules, ChecksWithTheirMessages) {
    EXPECT_EQ(check_tx_j1939({tx_j1939("8")}), "");
    EXPECT_EQ(check_tx_j1939({{"8", "0", "1"}}),
              "Error in row 1!! Priority must be between 0 and 7");
    EXPECT_EQ(check_tx_j1939({{"7", "", "1"}}), "Error in row 1!! Data Page must be 0 or 1");
    EXPECT_EQ(check_tx_j1939({{"7", "1", "131072"}}),
              "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF");
    EXPECT_EQ(check_tx_j1939({{"7", "1", "1", "256"}}),
              "Error in row 1!! Source Address must be between 0 and 255");
    // Num Byte of 0 and of 513 both fail, and two rows of 300 make 600, over the 512 budget.
    EXPECT_EQ(check_tx_j1939({tx_j1939("513")}),
              "Error in row 1!! Num Byte must be between 0 and 512");
    EXPECT_EQ(check_tx_j1939({tx_j1939("0")}),
              "Error in row 1!! Num Byte must be between 0 and 512");
    EXPECT_EQ(check_tx_j1939({tx_j1939("300"), tx_j1939("300")}),
              "Error!! Too many bytes of data, the max number is 512");
    auto timer = tx_j1939("8");
    // Columns count from 1 and the row vector from 0, hence the minus one.
    timer[kTjOnTimer - 1] = "Y";
    // On Timer Y needs a Send Timer: empty fails and 65535 passes.
    EXPECT_EQ(check_tx_j1939({timer}),
              "Error in row 1!! Send Timer must be between 1 and 65535 ms");
    timer[kTjSendTimer - 1] = "65535";
    EXPECT_EQ(check_tx_j1939({timer}), "");
}

TEST(TransmitJ1939Rules, RulesEndAtTheFirstEmptyPGN) {
    auto no_pgn = tx_j1939("8");
    no_pgn[kTjPGN - 1] = "";
    // The fourth row's 999 bytes would fail, but the empty PGN in row 3 ends the list before it.
    EXPECT_EQ(check_tx_j1939({tx_j1939("8"), tx_j1939("8"), no_pgn, tx_j1939("999")}), "");
    MemberRules rules(Transmit_J1939_Member());
    for (int r = 1; r <= 4; ++r) {
        test::Fill(rules.Table(0), r, r == 3 ? no_pgn : tx_j1939("8"));
    }
    test::TempDir dir;
    ASSERT_EQ(rules.Save(dir / kTransmitJ1939File), "");
    MemberRules back(Transmit_J1939_Member());
    back.Load(dir / kTransmitJ1939File);
    EXPECT_EQ(back.Table(0).Rule_Count(), 2);
    // Only rows 1 and 2 were saved, so row 3 comes back empty.
    EXPECT_EQ(back.Table(0).Cell(kTjPriority, 3), "");
    EXPECT_EQ(back.Table(0).Cell(kTjPGN, 2), "61444");
}

TEST(TransmitJ1939Rules, OlderTypeAttributeAndByteDefault) {
    test::TempDir dir;
    test::Write_File(dir / kTransmitJ1939File,
                     "<Transmit_J1939>"
                     "<row PGN=\"1\" T_Type=\"On Timer\" On_Request=\"Y\" On_Data_Change=\"Y\"/>"
                     "<row PGN=\"2\" T_Type=\"on data change\" TP_NByte=\"\"/>"
                     "<row PGN=\"3\" T_Type=\"On Request\" TP_NByte=\"20\"/>"
                     "<row PGN=\"4\" On_Request=\"Y\"/>"
                     "</Transmit_J1939>");
    MemberRules rules(Transmit_J1939_Member());
    rules.Load(dir / kTransmitJ1939File);
    const auto& t = rules.Table(0);
    auto flags = [&t](int r) {
        return t.Cell(kTjOnRequest, r) + t.Cell(kTjOnDataChange, r) + t.Cell(kTjOnTimer, r);
    };
    // T_Type On Timer gives only On Timer Y, even where On_Request and On_Data_Change say Y. The
    // lower-case on data change still matches. On Request as T_Type sets no flag, while row 4,
    // without T_Type, keeps its On_Request Y.
    EXPECT_EQ(flags(1), "NNY");
    EXPECT_EQ(flags(2), "NYN");
    EXPECT_EQ(flags(3), "NNN");
    EXPECT_EQ(flags(4), "YNN");
    // Num Byte defaults to 8 when missing or empty; a given 20 is kept.
    EXPECT_EQ(t.Cell(kTjNumByte, 1), "8");
    EXPECT_EQ(t.Cell(kTjNumByte, 2), "8");
    EXPECT_EQ(t.Cell(kTjNumByte, 3), "20");
    ASSERT_EQ(rules.Save(dir / kTransmitJ1939File), "");
    // Saving writes the three flags and drops T_Type.
    EXPECT_EQ(test::Read_File(dir / kTransmitJ1939File).find("T_Type"), std::string::npos);
}

// Priority, PGN, SA, FP, Num Byte, Request, Data Change, On Timer, Send Timer, Mnemonic
TEST(TransmitNMEARules, ChecksAndFile) {
    auto run = [](std::vector<std::vector<std::string>> rows) {
        MemberRules rules(Transmit_NMEA_Member());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            test::Fill(rules.Table(0), static_cast<int>(i) + 1, rows[i]);
        }
        return test::Message(Check_Transmit_NMEA(rules, test::Texts()));
    };
    // The ranges match transmit J1939 except Source Address, which stops at 239 here. 512 plus 1
    // over two rows goes over the budget, and a Send Timer of 0 fails when On Timer is Y.
    EXPECT_EQ(run({{"0", "130306", "239", "N", "0", "N", "N", "N"}}), "");
    EXPECT_EQ(run({{"x", "1"}}), "Error in row 1!! Priority must be between 0 and 7");
    EXPECT_EQ(run({{"0", "131072"}}), "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF");
    EXPECT_EQ(run({{"0", "1", "240"}}),
              "Error in row 1!! Source Address must be between 0 and 239");
    EXPECT_EQ(run({{"0", "1", "0", "N", "513"}}),
              "Error in row 1!! Num Byte must be between 0 and 512");
    EXPECT_EQ(run({{"0", "1", "0", "N", "512"}, {"0", "1", "0", "N", "1"}}),
              "Error!! Too many bytes of data, the max number is 512");
    EXPECT_EQ(run({{"0", "1", "0", "N", "8", "N", "N", "Y", "0"}}),
              "Error in row 1!! Send Timer must be between 1 and 65535 ms");

    MemberRules rules(Transmit_NMEA_Member());
    test::Fill(rules.Table(0), 1, {"2", "130306", "1"});
    test::TempDir dir;
    ASSERT_EQ(rules.Save(dir / kTransmitNMEAFile), "");
    // The transmit NMEA file is written and read under the root element Receive_NMEA_2000.
    EXPECT_EQ(test::Read_File(dir / kTransmitNMEAFile).rfind("<Receive_NMEA_2000>", 0), 0u);
    test::Write_File(dir / kTransmitNMEAFile,
                     "<Receive_NMEA_2000><row Priority=\"2\" PGN=\"9\"/></Receive_NMEA_2000>");
    rules.Load(dir / kTransmitNMEAFile);
    // Missing FP and On Timer default to N, but Num Byte stays empty, unlike the default of 8 in
    // transmit J1939.
    EXPECT_EQ(rules.Table(0).Cell(kTnFP, 1), "N");
    EXPECT_EQ(rules.Table(0).Cell(kTnOnTimer, 1), "N");
    EXPECT_EQ(rules.Table(0).Cell(kTnNumByte, 1), "");
}

}  // namespace
