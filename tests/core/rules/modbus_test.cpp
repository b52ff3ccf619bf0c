/*
 * Checks the Modbus rule sets for the TCP and serial variants, each holding a read grid and a
 * write grid. Cases are written in TCP column order, and Col maps each column into the variant's
 * grid, dropping the address columns the serial grid lacks, so one case list drives both variants.
 * The parameterized suite fills row 1 of either list and compares the first failure from
 * Controllo_dati. The other tests cover the IP address check, the columns and item lists set up by
 * construction, defaults on load, the saved document and its reload, and topic indexes on the
 * serial variant.
 */
#include <gtest/gtest.h>

#include "rules/modbus.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::modbus;

// The built-in texts give the wording that the expected messages spell out.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Fills `row` of a grid with cells given by TCP column number from Enable on (the serial
// grid skips the address columns).
void fill(ModbusRules& set, bool read, int row, const std::vector<std::string>& tcp_cells) {
    // The read and write grids live in the same set, so one Controllo_dati call sees both.
    RuleTable& t = read ? set.read : set.write;
    for (std::size_t i = 0; i < tcp_cells.size(); ++i) {
        // i + 1 is the TCP column number. On the serial variant IP and Port give kNoColumn and
        // their cells are dropped, so read_rule's IP and port values do no harm there.
        const int col = Col(set.variant, static_cast<int>(i) + 1);
        if (col != kNoColumn) {
            t.Set_Cell(col, row, tcp_cells[i]);
        }
    }
}

// Enable, IP, Port, Slave ID, Type, Address, NPoint, Poll Time, Max Error, Position, Bit.
std::vector<std::string> read_rule(std::string type, std::string npoint, std::string position,
                                   std::string bit = "") {
    // A passing read at Slave 1 with Poll Time 1000. StatusNeedsBit shows that Coil Status needs a
    // Bit of 0 to 7, while holding-register rules pass with it empty.
    return {"Y",           "192.168.1.125",   "502",  "1", std::move(type),
            "0",           std::move(npoint), "1000", "0", std::move(position),
            std::move(bit)};
}

// Enable, IP, Port, Slave ID, Type, Address, NPoint, Poll Time, On Change, On CMD, Max Error,
// Position, Bit.
std::vector<std::string> write_rule(std::string type, std::string npoint, std::string poll = "0") {
    // Poll time defaults to "0", which a write rule accepts (WritePoll0) though a read rule does
    // not (ReadPoll0).
    return {
        "Y", "10.0.0.1", "502", "1", std::move(type), "0", std::move(npoint), std::move(poll), "N",
        "N", "0",        "0",   "0"};
}

struct CheckCase {
    const char* name;
    Variant variant;
    std::vector<std::string> read;   // row 1 of the read list (empty: none)
    std::vector<std::string> write;  // row 1 of the write list (empty: none)
    std::string message;             // empty: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class ModbusCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ModbusCheck, FirstFailure) {
    const auto& c = GetParam();
    ModbusRules set(c.variant);
    // An empty vector leaves that list without rules, so only the other list is checked.
    if (!c.read.empty()) {
        fill(set, true, 1, c.read);
    }
    if (!c.write.empty()) {
        fill(set, false, 1, c.write);
    }
    const auto failure = Controllo_dati(set, texts());
    if (c.message.empty()) {
        // The streamed message is evaluated only if the expectation fails, that is when there is a
        // failure to read.
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        // SlaveBeforeNPoint shows that cells are checked column by column: Slave ID 0 is reported,
        // not the NPoint of 900 that follows it.
        EXPECT_EQ(failure->message, c.message);
    }
}

std::vector<std::string> with(std::vector<std::string> cells, int tcp_col, std::string value) {
    // Columns count from 1 and the vector from 0. cells arrives by value, so the shared kHolding
    // stays unchanged for later cases.
    cells[static_cast<std::size_t>(tcp_col - 1)] = std::move(value);
    return cells;
}

// A passing holding-register read at position 0; cases change one cell of a copy, so each failure
// stems from that cell alone.
const auto kHolding = read_rule("Holding Register", "1", "0");

// The NPoint limits are those of Modbus requests: 125 registers or 2000 coils per read, 123
// registers or 1968 coils per write. Registers take two bytes, so one register at 1498 ends at
// 1499, while at 1499 it runs to 1500. Status points pack eight to a byte from the Bit column:
// eight bits from bit 0 fill byte 1499 alone, while nine bits, or eight starting at bit 1, need a
// second byte. The type is matched trimmed and without case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusCheck,
    ::testing::Values(
        CheckCase{"RegistersLimit125",
                  Variant::Tcp,
                  read_rule("Holding Register", "126", "0"),
                  {},
                  "Error row 1!! [Modbus Read] NPoint must be between 1 and 125"},
        CheckCase{"CaseOfTypeIgnored",
                  Variant::Tcp,
                  read_rule(" coil status ", "2000", "0", "0"),
                  {},
                  ""},
        CheckCase{"ReadCoils2001",
                  Variant::Serial,
                  read_rule("Coil Status", "2001", "0", "0"),
                  {},
                  "Error row 1!! [Modbus Read] NPoint must be between 1 and 2000"},
        CheckCase{"WriteCoils1968", Variant::Tcp, {}, write_rule("Coil Status", "1968"), ""},
        CheckCase{"WriteCoils1969",
                  Variant::Tcp,
                  {},
                  write_rule("Coil Status", "1969"),
                  "Error row 1!! [Modbus Write] NPoint must be between 1 and 1968"},
        CheckCase{"WriteRegisters123", Variant::Tcp, {}, write_rule("Holding Register", "123"), ""},
        CheckCase{"WriteRegisters124",
                  Variant::Serial,
                  {},
                  write_rule("Holding Register", "124"),
                  "Error row 1!! [Modbus Write] NPoint must be between 1 and 123"},
        CheckCase{"EndByte1499", Variant::Tcp, read_rule("Holding Register", "1", "1498"), {}, ""},
        CheckCase{"EndByte1500",
                  Variant::Tcp,
                  read_rule("Holding Register", "1", "1499"),
                  {},
                  "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position "
                  "indicate"},
        CheckCase{
            "StatusEightFit", Variant::Tcp, read_rule("Input Status", "8", "1499", "0"), {}, ""},
        CheckCase{"StatusNineDoNot",
                  Variant::Tcp,
                  read_rule("Input Status", "9", "1499", "0"),
                  {},
                  "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position "
                  "indicate"},
        CheckCase{"StatusFromBit1",
                  Variant::Tcp,
                  read_rule("Input Status", "8", "1499", "1"),
                  {},
                  "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position "
                  "indicate"},
        CheckCase{"StatusNeedsBit",
                  Variant::Serial,
                  read_rule("Coil Status", "1", "0", ""),
                  {},
                  "Error row 1!! [Modbus Read] Bit must be between 0 and 7"},
        CheckCase{"ReadPoll0",
                  Variant::Tcp,
                  with(kHolding, kRdPollTime, "0"),
                  {},
                  "Error row 1!! [Modbus Read] Poll Time must be between 1 and 100000000"},
        CheckCase{"WritePoll0", Variant::Tcp, {}, write_rule("Holding Register", "1", "0"), ""},
        CheckCase{"DisabledSlave0",
                  Variant::Tcp,
                  with(with(kHolding, kRdEnable, "N"), kRdSlaveID, "0"),
                  {},
                  ""},
        CheckCase{"BadIP",
                  Variant::Tcp,
                  with(kHolding, kRdIP, "192.168.1.256"),
                  {},
                  "Error row 1!! [Modbus Read] Slave IP Address must be a valid TCP IP Address "
                  "(Ex. 192.168.1.125)"},
        CheckCase{"Port65536",
                  Variant::Tcp,
                  with(kHolding, kRdPort, "65536"),
                  {},
                  "Error row 1!! [Modbus Read] Port must be between 0 and 65535"},
        CheckCase{"Slave248",
                  Variant::Serial,
                  with(kHolding, kRdSlaveID, "248"),
                  {},
                  "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"},
        CheckCase{"Address65535", Variant::Tcp, with(kHolding, kRdAddress, "65535"), {}, ""},
        CheckCase{"EmptyType",
                  Variant::Tcp,
                  with(kHolding, kRdType, " "),
                  {},
                  "Error row 1!! [Modbus Read] Type must be Coil Status or Input Status or "
                  "Holding Register or Input Register"},
        CheckCase{"MaxErrorNotNumber",
                  Variant::Tcp,
                  with(kHolding, kRdMaxError, "x"),
                  {},
                  "Error row 1!! [Modbus Read] Max Error must be between 0 and 100000000"},
        CheckCase{"Position1500",
                  Variant::Serial,
                  with(kHolding, kRdPosition, "1500"),
                  {},
                  "Error row 1!! [Modbus Read] Position must be between 0 and 1499"},
        // The first failing cell of the read list wins over any write failure.
        CheckCase{"ReadBeforeWrite", Variant::Tcp, with(kHolding, kRdAddress, "-1"),
                  write_rule("Coil Status", "5000"),
                  "Error row 1!! [Modbus Read] Address must be between 0 and 65535"},
        CheckCase{"SlaveBeforeNPoint",
                  Variant::Tcp,
                  with(read_rule("Holding Register", "900", "0"), kRdSlaveID, "0"),
                  {},
                  "Error row 1!! [Modbus Read] Slave ID must be between 1 and 247"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// "1.2.3.4.5" fails because splitting stops at the third dot and leaves "4.5" as the last part.
// Empty parts, a leading space, a part over 255 and an empty string fail as well.
TEST(Modbus, IpCheckSplitsAtTheFirstThreeDots) {
    EXPECT_TRUE(Check_IP_Address("192.168.1.125"));
    for (const char* bad : {"192.168.1.256", "10.0.0", "1.2.3.4.5", "1..2.3", " 1.2.3.4", ""}) {
        EXPECT_FALSE(Check_IP_Address(bad)) << bad;
    }
}

TEST(Modbus, ShowStepHidesTopicAndFillsPositions) {
    for (const Variant v : {Variant::Tcp, Variant::Serial}) {
        ModbusRules set(v);
        // A fresh set hides the topic column and shows Position, whose choices end at 1499. The
        // write Bit column offers eight items, and Enable is already "Y" at row 512.
        EXPECT_TRUE(set.read.Hidden(Col(v, kRdTopic)));
        EXPECT_FALSE(set.read.Hidden(Col(v, kRdPosition)));
        EXPECT_EQ(set.read.Items(Col(v, kRdPosition), 1).back(), "1499");
        EXPECT_EQ(set.write.Items(Col(v, kWrBit), 1).size(), 8u);
        EXPECT_EQ(set.read.Cell(kRdEnable, 512), "Y");
        // The serial grids have two columns fewer than the TCP ones: the IP and Port columns that
        // Col skips.
        EXPECT_EQ(set.read.Cols(), v == Variant::Tcp ? 16 : 14);
        EXPECT_EQ(set.write.Cols(), v == Variant::Tcp ? 17 : 15);
    }
}

// The file names only Slave ID and Index_Topic, so every other read and write column takes its
// load default.
TEST(Modbus, LoadTakesDefaultsForMissingAttributes) {
    test::TempDir dir;
    test::Write_File(dir / "m.xml",
                     "<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"3\" Index_Topic=\"x\"/>"
                     "</Modbus_Read><Modbus_Write><row Slave_ID=\"4\"/></Modbus_Write>"
                     "</EtherNetIP_to_Modbus>");
    ModbusRules set(Variant::Serial);
    EXPECT_TRUE(Load_Rules(set, dir / "m.xml").Complete());
    // Enable comes before the address columns, so its number is the same in both variants and is
    // used without mapping, unlike the columns read through s.
    const auto s = [](int tcp_col) { return Col(Variant::Serial, tcp_col); };
    EXPECT_EQ(set.read.Cell(kRdEnable, 1), "Y");
    EXPECT_EQ(set.read.Cell(s(kRdSwap), 1), "N");
    EXPECT_EQ(set.read.Cell(s(kRdSwapWord), 1), "N");
    // No topic list is set on this set, so the loaded topic cell is empty.
    EXPECT_EQ(set.read.Cell(s(kRdTopic), 1), "");
    EXPECT_EQ(set.read.Picked(s(kRdTopic), 1), -1);  // ComboItem_Topic
    EXPECT_EQ(set.write.Cell(s(kWrOnCMD), 1), "N");
    EXPECT_EQ(set.write.Cell(s(kWrSlaveID), 1), "4");
}

TEST(Modbus, SaveThenLoadGivesTheSameRulesAndTopicIndexes) {
    test::TempDir dir;
    for (const Variant v : {Variant::Tcp, Variant::Serial}) {
        ModbusRules set(v);
        fill(set, true, 1, read_rule("Holding Register", "2", "10"));
        // The disabled row is still saved and loaded back, so Rule_Count below is 2.
        fill(set, true, 2, with(read_rule("Coil Status", "3", "0", "5"), kRdEnable, "N"));
        fill(set, false, 1, write_rule("Coil Status", "8"));
        // Row 4 after a blank key row is neither saved nor loaded back.
        fill(set, true, 4, read_rule("Holding Register", "1", "0"));
        // File_Name differs per variant, so both files share one directory.
        const auto file = dir / File_Name(v);
        ASSERT_EQ(Save_Rules(set, file), "");
        const std::string doc = test::Read_File(file);
        const bool tcp = v == Variant::Tcp;
        EXPECT_EQ(
            doc.rfind(tcp ? "<PROFINET_Master_to_Modbus_TCP_Master>" : "<EtherNetIP_to_Modbus>", 0),
            0u);
        EXPECT_NE(doc.find(tcp ? "SW_VERSION = 1.006" : "SW_VERSION = 1.002"), std::string::npos);
        // An empty topic is written as "-1" on TCP and as an empty index on serial.
        EXPECT_NE(doc.find(tcp ? "Index_Topic=\"-1\"" : "Index_Topic=\"\""), std::string::npos)
            << doc;
        if (tcp) {
            // Swap and SwapWord were never filled, so they are saved empty. Because the attributes
            // are present, loading keeps them empty, and the cell comparison below holds.
            EXPECT_NE(doc.find("<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" "
                               "Slave_ID=\"1\" Type=\"Holding Register\" Address=\"0\" "
                               "NPoint=\"2\" PollTime=\"1000\" MaxError=\"0\" Position=\"10\" "
                               "Bit=\"\" Swap=\"\" SwapWord=\"\" Index_Topic=\"-1\" "
                               "Mnemonic=\"\" />"),
                      std::string::npos)
                << doc;
        }

        ModbusRules back(v);
        Load_Rules(back, file);
        EXPECT_EQ(back.read.Rule_Count(), 2);
        // Column 0 is compared as well.
        for (int c = 0; c < set.read.Cols(); ++c) {
            EXPECT_EQ(back.read.Cell(c, 1), set.read.Cell(c, 1)) << c;
            EXPECT_EQ(back.read.Cell(c, 2), set.read.Cell(c, 2)) << c;
        }
        // Row 4 came after the blank row 3, so it was not saved.
        EXPECT_EQ(back.read.Cell(Col(v, kRdSlaveID), 4), "");
        EXPECT_EQ(back.write.Cell(Col(v, kWrNPoint), 1), "8");
    }
}

// The topic list holds "a" twice, so the index saved for a row depends on what was picked as well
// as on the cell's text.
TEST(Modbus, SerialTopicIndexWhileTheColumnIsShown) {
    ModbusRules set(Variant::Serial);
    const int topic = Col(Variant::Serial, kRdTopic);
    set.Set_Topics({"a", "b", "a"});
    set.read.Set_Hidden(topic, false);
    fill(set, true, 1, kHolding);
    fill(set, true, 2, kHolding);
    fill(set, true, 3, kHolding);
    set.read.Set_Cell(topic, 1, "a");
    set.read.Set_Picked(topic, 1, 2);  // picked the second "a": kept
    set.read.Set_Cell(topic, 2, "a");
    set.read.Set_Picked(topic, 2, 1);  // picked "b", then typed "a": the first "a"
    // "zzz" is not in the topic list, so its row saves "-1".
    set.read.Set_Cell(topic, 3, "zzz");
    // Rules_Document builds the document text without writing a file.
    const std::string doc = Rules_Document(set);
    const auto first = doc.find("Index_Topic=\"2\"");
    const auto second = doc.find("Index_Topic=\"0\"");
    const auto third = doc.find("Index_Topic=\"-1\"");
    EXPECT_NE(first, std::string::npos) << doc;
    // Rows are written in order, so the indexes appear as 2, then 0, then -1.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Index 3 is past the end of the three topics and gives an empty topic.
    EXPECT_EQ(Get_Topic_From_Index(set.Topics(), 3), "");
    EXPECT_EQ(Get_Index_From_Topic(set.Topics(), "b"), 1);
    // With the column shown, an empty topic fails the check.
    set.read.Set_Cell(topic, 3, " ");
    // Rows 1 and 2 pass, so the check reaches row 3, whose topic is only a space.
    const auto failure = Controllo_dati(set, texts());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Error row 3!! [Modbus Read] Select a Topic");
}

}  // namespace
