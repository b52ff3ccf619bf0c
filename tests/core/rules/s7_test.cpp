/*
 * Tests the S7 rule checks and rule files. The parameterized cases change cells of a passing read
 * or write rule and expect Controllo_dati to report the first failure as a message. A second test
 * counts distinct address and port pairs across both lists against a limit of ten. A third loads a
 * sparse file, saves it and loads it back. fill writes a complete passing rule, so each case lists
 * only the cells it breaks.
 */
#include <gtest/gtest.h>

#include "rules/s7.h"
#include "support/builtin_texts.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::s7;

// Returns a new copy of the built-in English table on each call, so tests that run the check
// several times keep one copy in a local.
core::lang::TextTable texts() {
    return test::Builtin_Texts();
}

using Cells = std::vector<std::pair<int, std::string>>;

// A rule that passes, towards `address`; the write list's own columns follow Poll Time.
void fill(RuleTable& t, int row, const std::string& address, const Cells& changes = {}) {
    // Read and write tables are told apart by schema identity: only the write table's Schema() is
    // the Write_Schema() object, and its position and bit columns differ from the read table's.
    const bool write = &t.Schema() == &Write_Schema();
    Cells cells = {{kEnable, "Y"},
                   {kPLCAddress, address},
                   {kPLCPort, "102"},
                   {kPLCType, "S71200"},
                   {kRack, "0"},
                   {kSlot, "1"},
                   {kDataType, "Int"},
                   {kDataIdentifier, "DB"},
                   {kDBNumber, "1"},
                   {kPLCArea, "Inputs (I)"},
                   {kPLCAdd, "0"},
                   {kPLCBit, "0"},
                   {kPollTime, "1000"},
                   {write ? kWrPosition : kRdPosition, "0"},
                   {write ? kWrBit : kRdBit, "0"}};
    // The changes go after the defaults, and Set_Cell runs in list order, so a change to a column
    // already set wins; for example {kRack, "4"} turns Rack "0" into "4".
    cells.insert(cells.end(), changes.begin(), changes.end());
    for (const auto& [col, text] : cells) {
        t.Set_Cell(col, row, text);
    }
}

struct CheckCase {
    const char* name;
    Cells read;  // changes to a passing read rule in row 1
    Cells write;
    std::string message;  // after "Error row 1"; empty: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class S7Check : public ::testing::TestWithParam<CheckCase> {};

// Both lists get a passing rule in row 1 on different addresses, so a case can fail only through
// the cells it changes.
TEST_P(S7Check, FirstFailure) {
    const auto& c = GetParam();
    S7Rules set;
    fill(set.read, 1, "10.0.0.1", c.read);
    fill(set.write, 1, "10.0.0.2", c.write);
    const auto failure = Controllo_dati(set, texts());
    if (c.message.empty()) {
        // The streamed message is built only when the expectation fails, so failure->message is
        // read only when a failure exists.
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Error row 1" + c.message);
    }
}

// The last argument turns case names into test names, so each must be unique and made of letters,
// digits or underscores, as gtest requires. A Poll Time of 0 fails a read rule but passes a write
// rule, and a row with Enable "N" passes even with Rack 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, S7Check,
    ::testing::Values(
        CheckCase{"Pass", {}, {}, ""},
        CheckCase{"Address",
                  {{kPLCAddress, "10.0.0.256"}},
                  {},
                  "!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. "
                  "192.168.1.125)"},
        CheckCase{"Port",
                  {},
                  {{kPLCPort, "65536"}},
                  "!! [S7comm Write] PLC Port must be between 0 and 65535"},
        CheckCase{"Type", {{kPLCType, ""}}, {}, "!! [S7comm Read] PLC Type cannot be empty"},
        CheckCase{"Rack4", {{kRack, "4"}}, {}, "!! [S7comm Read] Rack must be between 0 and 3"},
        CheckCase{"Slot32", {}, {{kSlot, "32"}}, "!! [S7comm Write] Slot must be between 0 and 31"},
        CheckCase{"DataType", {{kDataType, " "}}, {}, "!! [S7comm Read] Data Type cannot be empty"},
        CheckCase{"Identifier",
                  {},
                  {{kDataIdentifier, ""}},
                  "!! [S7comm Write] Data Identifier cannot be empty"},
        CheckCase{"DBNumber",
                  {{kDBNumber, "x"}},
                  {},
                  "!! [S7comm Read] DB Number must be between 0 and 65535"},
        CheckCase{"Area", {{kPLCArea, ""}}, {}, "!! [S7comm Read] PLC Area cannot be empty"},
        CheckCase{"PLCAdd",
                  {},
                  {{kPLCAdd, "65536"}},
                  "!! [S7comm Write] PLC Address must be between 0 and 65535"},
        CheckCase{"PLCBit", {{kPLCBit, ""}}, {}, "!! [S7comm Read] PLC Bit cannot be empty"},
        CheckCase{"ReadPoll0",
                  {{kPollTime, "0"}},
                  {},
                  "!! [S7comm Read] Poll Time must be between 1 and 100000000"},
        CheckCase{"WritePoll0", {}, {{kPollTime, "0"}}, ""},
        CheckCase{"WritePosition",
                  {},
                  {{kWrPosition, "1500"}},
                  "!! [S7comm Write] Position must be between 0 and 1499"},
        CheckCase{"ReadStartBit", {{kRdBit, ""}}, {}, "!! [S7comm Read] Start Bit cannot be empty"},
        CheckCase{"DisabledNotChecked", {{kEnable, "N"}, {kRack, "9"}}, {}, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

std::string address(int n) {
    return "192.168.0." + std::to_string(n);
}

TEST(S7Rules, TenConnectionsForBothLists) {
    const auto tx = texts();
    S7Rules set;
    // Eleven different addresses, all on port 102: rows 1 to 10 use the ten connections, and row
    // 11 makes the eleventh, so it is the row reported.
    for (int r = 1; r <= 11; ++r) {
        fill(set.read, r, address(r));
    }
    auto f = Controllo_dati(set, tx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error row 11!! [S7comm Read] Device support 10 connection");

    // The same address and port again and again is one connection.
    set.Reset();
    for (int r = 1; r <= 11; ++r) {
        fill(set.read, r, address(1));
    }
    EXPECT_FALSE(Controllo_dati(set, tx));
    // Another port is another connection.
    set.Reset();
    for (int r = 1; r <= 10; ++r) {
        fill(set.read, r, address(r));
    }
    // Write row 1 repeats read row 1's address and port 102, so the count stays at ten.
    fill(set.write, 1, address(1));
    EXPECT_FALSE(Controllo_dati(set, tx));
    // Port 103 on the same address makes an eleventh pair, and the failure points at write row 1
    // with grid 1.
    fill(set.write, 1, address(1), {{kPLCPort, "103"}});
    f = Controllo_dati(set, tx);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "Error row 1!! [S7comm Write] Device support 10 connection");
    EXPECT_EQ(f->grid, 1);
    // Every run of the check starts with an empty table.
    fill(set.write, 1, address(12));
    EXPECT_TRUE(Controllo_dati(set, tx));
    fill(set.write, 1, address(2));
    EXPECT_FALSE(Controllo_dati(set, tx));
}

TEST(S7Rules, LoadDefaultsAndRoundTrip) {
    test::TempDir dir;
    const auto file = dir / kFile;
    // One read row gives only an address and a port, so every other cell comes from the column
    // defaults checked below; the write list is empty.
    test::Write_File(file,
                     "<S7_Protocol><S7_Protocol_Read><row PLC_Address=\"10.0.0.1\" "
                     "PLC_Port=\"102\"/></S7_Protocol_Read><S7_Protocol_Write/></S7_Protocol>");
    S7Rules set;
    EXPECT_TRUE(Load_Rules(set, file).Complete());
    EXPECT_EQ(set.read.Cell(kEnable, 1), "Y");
    EXPECT_EQ(set.read.Cell(kRack, 1), "0");
    EXPECT_EQ(set.read.Cell(kSlot, 1), "0");
    EXPECT_EQ(set.read.Cell(kPLCType, 1), "");
    // The write Position column offers 1500 choices, matching the 0 to 1499 range in the
    // WritePosition case.
    EXPECT_EQ(set.write.Items(kWrPosition, 1).size(), 1500u);

    fill(set.write, 1, "10.0.0.9", {{kWrOnChange, "Y"}, {kWrOnCMD, "N"}});
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = test::Read_File(file);
    EXPECT_EQ(doc.rfind("<S7_Protocol>", 0), 0u) << doc;
    EXPECT_NE(doc.find("SW_VERSION = 1.001"), std::string::npos);
    // Attributes are written in column order, so the write list's OnChange and OnCMD sit between
    // PollTime and Position.
    EXPECT_NE(doc.find("PollTime=\"1000\" OnChange=\"Y\" OnCMD=\"N\" Position=\"0\""),
              std::string::npos)
        << doc;
    S7Rules again;
    Load_Rules(again, file);
    EXPECT_EQ(again.read, set.read);
    EXPECT_EQ(again.write, set.write);
}

}  // namespace
