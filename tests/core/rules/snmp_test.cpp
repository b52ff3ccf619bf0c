/*
 * Tests the SNMP manager and agent checks, the character rules for community names and
 * descriptions, the agent index column and the two rule files. Each parameterized case builds rows
 * from a passing base rule through with, which overrides or adds cells. It then expects either no
 * failure or the first failure message, which names one row, a pair of rows, or no row when it
 * concerns the whole list. Write agent rules are written in read column numbers and mapped by
 * write_rule, so one base rule serves both lists. All tests share one built-in text table.
 */
#include <gtest/gtest.h>

#include "rules/snmp.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::snmp;

// Built once, on first use, through a static local, whose initialization C++ makes thread-safe;
// every test then reads the same table by reference.
const core::lang::TextTable& texts() {
    static const core::lang::TextTable t = [] {
        core::lang::TextTable table;
        table.Fill_Builtin();
        return table;
    }();
    return t;
}

using Cells = std::vector<std::pair<int, std::string>>;

// Unlike the S7 helper, this sets only the listed cells and leaves the others as the table holds
// them, so filling a row again edits it in place.
void fill(RuleTable& t, int row, const Cells& cells) {
    for (const auto& [col, value] : cells) {
        t.Set_Cell(col, row, value);
    }
}

// Returns a copy of cells in which each change replaces the value of every entry with its column,
// or is appended if no entry has it. For example, with(kManagerRule, {{kMgVersion, "3"}, {kMgUser,
// "admin"}}) turns Version "2" into "3" and adds a User entry.
Cells with(Cells cells, const Cells& changes) {
    for (const auto& change : changes) {
        bool found = false;
        for (auto& cell : cells) {
            if (cell.first == change.first) {
                cell.second = change.second;
                found = true;
            }
        }
        if (!found) {
            cells.push_back(change);
        }
    }
    return cells;
}

// A passing manager rule. Enable is not among its cells, yet such rows are checked, as the
// IPAddress case shows.
const Cells kManagerRule = {{kMgIP, "192.168.1.125"},
                            {kMgVersion, "2"},
                            {kMgOID, "1.3.6.1.2.1.1.5.0"},
                            {kMgNumBytes, "4"},
                            {kMgConversion, "None"}};

struct ManagerCase {
    const char* name;
    std::vector<Cells> rules;
    std::string message;  // empty: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const ManagerCase& c, std::ostream* os) {
    *os << c.name;
}

class ManagerCheck : public ::testing::TestWithParam<ManagerCase> {};

// Rules fill rows 1, 2, 3 and so on in the order given, which matches the row numbers in the
// expected messages.
TEST_P(ManagerCheck, FirstFailure) {
    ManagerRules set;
    int row = 1;
    for (const auto& rule : GetParam().rules) {
        fill(set.rules, row++, rule);
    }
    const auto failure = Manager_Check(set, texts());
    if (GetParam().message.empty()) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, GetParam().message);
    }
}

// Version 3 with a user but no security level: an empty level makes the check demand the modes,
// while "NoAuth NoPriv" needs none.
const Cells kV3 = with(kManagerRule, {{kMgVersion, "3"}, {kMgUser, "admin"}});

// OIDTooLong rejects 129 characters, and OIDComponent uses 4294967296, one more than $FFFFFFFF. A
// Time of 0 passes because Time is checked only with OnTimer "Y", and modes are not needed on
// version 2. In SameRequest, row 3's padded address matches row 1 after trimming, and row 2
// differs only in OID. IPCheckFirst reports row 3's address although rows 1 and 2 already repeat,
// so every row's own checks run before the repeat scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerCheck,
    ::testing::Values(
        ManagerCase{"Passes", {kManagerRule}, ""},
        ManagerCase{"IPAddress",
                    {with(kManagerRule, {{kMgIP, "192.168.1.256"}})},
                    "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        ManagerCase{"OIDTooLong",
                    {with(kManagerRule, {{kMgOID, std::string(129, '1')}})},
                    "Error row 1!! OID string is too much length"},
        ManagerCase{"OIDLetter",
                    {with(kManagerRule, {{kMgOID, "1.3.a"}})},
                    "Error row 1!! OID string can contains only number and \".\""},
        ManagerCase{"OIDLeadingDot",
                    {with(kManagerRule, {{kMgOID, ".1.3.6"}})},
                    "Error row 1!! OID string cannot start with a \".\""},
        ManagerCase{"OIDTrailingDot",
                    {with(kManagerRule, {{kMgOID, "1.3.6."}})},
                    "Error row 1!! OID string cannot finish with a \".\""},
        ManagerCase{"OIDDoubleDot",
                    {with(kManagerRule, {{kMgOID, "1.3..6"}})},
                    "Error row 1!! OID string cannot contains two or more consecutive \".\""},
        ManagerCase{"OIDComponent",
                    {with(kManagerRule, {{kMgOID, "1.3.6.4294967296"}})},
                    "Error row 1!! OID string cannot contains number major of $FFFFFFFF between "
                    "two \".\""},
        ManagerCase{"TimeOnlyOnTimer", {with(kManagerRule, {{kMgTime, "0"}})}, ""},
        ManagerCase{"Time",
                    {with(kManagerRule, {{kMgOnTimer, "Y"}, {kMgTime, "100000001"}})},
                    "Error row 1!! Time must be between 1 and 100000000 ms"},
        ManagerCase{"NumBytes",
                    {with(kManagerRule, {{kMgNumBytes, "1025"}})},
                    "Error row 1!! Number bytes must be between 0 and 1024"},
        ManagerCase{"Conversion",
                    {with(kManagerRule, {{kMgConversion, " "}})},
                    "Error row 1!! Conversion not selected"},
        ManagerCase{"AuthMode",
                    {with(kV3, {{kMgSecurityLevel, "Auth NoPriv"}})},
                    "Error row 1!! Auth Mode must be selected"},
        ManagerCase{"PrivMode",
                    {with(kV3, {{kMgSecurityLevel, "Auth Priv"}, {kMgAuthMode, "SHA"}})},
                    "Error row 1!! Priv Mode must be selected"},
        ManagerCase{"EmptyLevelNeedsBothModes", {kV3}, "Error row 1!! Auth Mode must be selected"},
        ManagerCase{"NoAuthNoModes", {with(kV3, {{kMgSecurityLevel, "NoAuth NoPriv"}})}, ""},
        ManagerCase{
            "ModesOnlyForVersion3", {with(kManagerRule, {{kMgSecurityLevel, "Auth Priv"}})}, ""},
        ManagerCase{"SameRequest",
                    {kManagerRule, with(kManagerRule, {{kMgOID, "1.3"}}),
                     with(kManagerRule, {{kMgIP, " 192.168.1.125 "}})},
                    "Error in rows 1 and 3!! Same IP Address, Version and OID used"},
        ManagerCase{
            "SameRequestDisabled", {kManagerRule, with(kManagerRule, {{kMgEnable, "N"}})}, ""},
        ManagerCase{"OtherVersion", {kManagerRule, with(kManagerRule, {{kMgVersion, "1"}})}, ""},
        ManagerCase{"IPCheckFirst",
                    {kManagerRule, kManagerRule, with(kManagerRule, {{kMgIP, "1.2.3"}})},
                    "Error row 3!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The character total: OIDs (plus one each) from a start of 1, users and passwords of
// version 3 rules only; 47104 is the most.
TEST(SnmpManager, CharacterTotal) {
    ManagerRules set;
    // 367 rules of 127-character OIDs plus one each: 1 + 367 * 128 = 46977.
    std::string oid_prefix;
    // Sixty-two copies of "1." make 124 characters, and a three-digit last number brings each OID
    // to 127.
    for (int i = 0; i < 62; ++i) {
        oid_prefix += "1.";
    }
    for (int row = 1; row <= 367; ++row) {
        // Rows 1 to 367 end in 101 to 467, all three digits, so every OID differs and is 127
        // characters long.
        const std::string oid = oid_prefix + std::to_string(100 + row);
        ASSERT_EQ(oid.size(), 127U);
        fill(set.rules, row, with(kManagerRule, {{kMgOID, oid}}));
    }
    // A version 2 rule's user and community do not count: 46977 + 127 = 47104 fits.
    fill(set.rules, 368,
         with(kManagerRule, {{kMgOID, oid_prefix + "22"},
                             {kMgUser, std::string(50, 'u')},
                             {kMgCommunity, std::string(50, 'c')}}));
    // The prefix plus "22" is 126 characters and counts as 127, so the total meets the limit of
    // 47104 exactly and passes.
    EXPECT_FALSE(Manager_Check(set, texts()));
    // As version 3 without a level, its user, both passwords and modes count.
    fill(set.rules, 368,
         {{kMgVersion, "3"}, {kMgAuthPass, "a"}, {kMgAuthMode, "MD5"}, {kMgPrivMode, "DES"}});
    // The second fill sets only the listed cells, so row 368 keeps its OID, its 50-character user
    // and its community. With the total already at the limit, the user alone goes past it. Both
    // modes are set so that the empty level's mode checks pass and the character total is what
    // fails; its message names no row.
    const auto failure = Manager_Check(set, texts());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "Error!! Too many charaters used for Community Name / User, OID, AuthPass and "
              "PrivPass");
}

// A passing agent read rule; its description is a lowercase-first name of letters and digits.
const Cells kReadRule = {{kAgCommunity, "public1"}, {kAgType, "Int"},
                         {kAgPosition, "0"},        {kAgBit, "0"},
                         {kAgNumBits, "16"},        {kAgDescription, "temp1"},
                         {kAgIP, "10.0.0.1"},       {kAgConversion, "None"}};

// Maps each read column to its write column through Rd_To_Wr and drops the ones that map to
// kNoColumn, so write cases can be written with read column names.
Cells write_rule(const Cells& read_cells) {
    Cells out;
    for (const auto& [col, value] : read_cells) {
        if (Rd_To_Wr(col) != kNoColumn) {
            out.emplace_back(Rd_To_Wr(col), value);
        }
    }
    return out;
}

struct AgentCase {
    const char* name;
    std::vector<Cells> read;
    std::vector<Cells> write;  // by read column number
    std::string message;
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const AgentCase& c, std::ostream* os) {
    *os << c.name;
}

class AgentCheck : public ::testing::TestWithParam<AgentCase> {};

// Read and write rules are each numbered from row 1, so both lists can report a row 1.
TEST_P(AgentCheck, FirstFailure) {
    AgentRules set;
    int row = 1;
    for (const auto& rule : GetParam().read) {
        fill(set.read, row++, rule);
    }
    row = 1;
    for (const auto& rule : GetParam().write) {
        fill(set.write, row++, write_rule(rule));
    }
    const auto failure = Agent_Check(set, texts());
    if (GetParam().message.empty()) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, GetParam().message);
    }
}

// Description messages append kLowercase after kAllowed, while Community Name messages end at
// kAllowed.
const std::string kAllowed =
    " is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and "
    "\"0\"..\"9\")";
const std::string kLowercase = ". First character must be a letter and must be lowercase";
// A String type with 16, the most bytes allowed, as String17 shows.
const Cells kString = with(kReadRule, {{kAgType, "String"}, {kAgNumBits, "16"}});
// Its description differs from kReadRule's because descriptions must differ across the read and
// write lists, as ReadAndWriteSameDescription shows.
const Cells kWriteRule = with(kReadRule, {{kAgDescription, "setpoint"}});

// Int64 and Int65 bound bit types at 64 bits, and String17 bounds strings at 16 bytes.
// WriteNoTimeNorIP passes with "x" in IP and Time, so the write check does not reject these
// values. An empty description passes each row's own check, but two of them count as a repeat.
// Rows with Enable "N" are left out of the repeat check, while Enable "y" still counts as enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentCheck,
    ::testing::Values(
        AgentCase{"Passes", {kReadRule, with(kString, {{kAgDescription, "level"}})}, {}, ""},
        AgentCase{"ReadAndWritePass", {kReadRule}, {kWriteRule}, ""},
        AgentCase{"Community",
                  {with(kReadRule, {{kAgCommunity, "pub lic"}})},
                  {},
                  "Error row 1!! [SNMP Read] Community Name" + kAllowed},
        AgentCase{"Type",
                  {with(kReadRule, {{kAgType, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] Type must be selected"},
        AgentCase{"TimeOnTimer",
                  {with(kReadRule, {{kAgOnTimer, "Y"}, {kAgTime, "0"}})},
                  {},
                  "Error row 1!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
        AgentCase{"Position",
                  {with(kReadRule, {{kAgPosition, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] Position must be selected"},
        AgentCase{"StartBit",
                  {with(kReadRule, {{kAgBit, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] Start Bit must be selected"},
        AgentCase{"StringStartBit",
                  {with(kString, {{kAgBit, "3"}})},
                  {},
                  "Error row 1!! [SNMP Read] Start Bit must be 0 if Type is String"},
        AgentCase{"Int64", {with(kReadRule, {{kAgNumBits, "64"}})}, {}, ""},
        AgentCase{"Int65",
                  {with(kReadRule, {{kAgNumBits, "65"}})},
                  {},
                  "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 64 bits"},
        AgentCase{"String17",
                  {with(kString, {{kAgNumBits, "17"}})},
                  {},
                  "Error row 1!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"},
        AgentCase{"DescriptionUpper",
                  {with(kReadRule, {{kAgDescription, "Temp1"}})},
                  {},
                  "Error row 1!! [SNMP Read] Description" + kAllowed + kLowercase},
        AgentCase{"DescriptionDigit",
                  {with(kReadRule, {{kAgDescription, "1temp"}})},
                  {},
                  "Error row 1!! [SNMP Read] Description" + kAllowed + kLowercase},
        AgentCase{"DescriptionUnderscore",
                  {with(kReadRule, {{kAgDescription, "temp_1"}})},
                  {},
                  "Error row 1!! [SNMP Read] Description" + kAllowed + kLowercase},
        AgentCase{"IPAddress",
                  {with(kReadRule, {{kAgIP, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. "
                  "192.168.1.125)"},
        AgentCase{"Conversion",
                  {with(kReadRule, {{kAgConversion, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] Conversion must be selected"},
        AgentCase{"WriteCommunity",
                  {},
                  {with(kWriteRule, {{kAgCommunity, "a-b"}})},
                  "Error row 1!! [SNMP Write] Community Name" + kAllowed},
        AgentCase{"WriteType",
                  {},
                  {with(kWriteRule, {{kAgType, " "}})},
                  "Error row 1!! [SNMP Write] Type must be selected"},
        AgentCase{"WriteNoTimeNorIP", {}, {with(kWriteRule, {{kAgIP, "x"}, {kAgTime, "x"}})}, ""},
        AgentCase{"WritePosition",
                  {},
                  {with(kWriteRule, {{kAgPosition, ""}})},
                  "Error row 1!! [SNMP Write] Position must be selected"},
        AgentCase{"WriteStartBit",
                  {},
                  {with(kWriteRule, {{kAgBit, ""}})},
                  "Error row 1!! [SNMP Write] Start Bit must be selected"},
        AgentCase{"WriteStringStartBit",
                  {},
                  {with(kWriteRule, {{kAgType, "String"}, {kAgBit, "1"}})},
                  "Error row 1!! [SNMP Write] Start Bit must be 0 if Type is String"},
        AgentCase{"WriteBits",
                  {},
                  {with(kWriteRule, {{kAgNumBits, "0"}})},
                  "Error row 1!! [SNMP Write] Num Bits/Bytes must be between 1 and 64 bits"},
        AgentCase{"WriteBytes",
                  {},
                  {with(kWriteRule, {{kAgType, "String"}, {kAgNumBits, "17"}})},
                  "Error row 1!! [SNMP Write] Num Bits/Bytes must be between 1 and 16 bytes"},
        AgentCase{"WriteDescription",
                  {},
                  {with(kWriteRule, {{kAgDescription, "Set"}})},
                  "Error row 1!! [SNMP Write] Descrtiption" + kAllowed + kLowercase},
        AgentCase{"WriteConversion",
                  {},
                  {with(kWriteRule, {{kAgConversion, ""}})},
                  "Error row 1!! [SNMP Write] Conversion must be selected"},
        AgentCase{"EmptyDescriptionsRepeat",
                  {with(kReadRule, {{kAgDescription, ""}}), with(kString, {{kAgDescription, ""}})},
                  {},
                  "Error!! The Descriptions must be all differents"},
        AgentCase{"ReadAndWriteSameDescription",
                  {kReadRule},
                  {with(kWriteRule, {{kAgDescription, "temp1"}})},
                  "Error!! The Descriptions must be all differents"},
        AgentCase{"DisabledRepeatPasses", {kReadRule, with(kReadRule, {{kAgEnable, "N"}})}, {}, ""},
        AgentCase{"LowerCaseEnableChecked",
                  {with(kReadRule, {{kAgEnable, "y"}, {kAgType, ""}})},
                  {},
                  "Error row 1!! [SNMP Read] Type must be selected"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The second argument adds the rule that the first character be a lowercase letter: "Public"
// passes with 0 and fails with 1. Empty text passes either way, and any byte outside a-z, A-Z and
// 0-9, such as a space or non-ASCII bytes, fails.
TEST(SnmpAgent, CommunityAndDescriptionCharacters) {
    EXPECT_TRUE(Check_Error_CommName_Desc("public1", 0));
    EXPECT_TRUE(Check_Error_CommName_Desc("", 0));
    EXPECT_TRUE(Check_Error_CommName_Desc("", 1));
    EXPECT_TRUE(Check_Error_CommName_Desc("Public", 0));
    EXPECT_FALSE(Check_Error_CommName_Desc("Public", 1));
    EXPECT_FALSE(Check_Error_CommName_Desc("pub lic", 0));
    EXPECT_FALSE(Check_Error_CommName_Desc("caf\xc3\xa9", 0));
}

TEST(SnmpAgent, IndexColumnNumbersEnabledRows) {
    AgentRules set;
    for (int row = 1; row <= 3; ++row) {
        fill(set.read, row, kReadRule);
    }
    set.read.Set_Cell(kAgEnable, 2, "N");
    // Numbers enabled rows in row order and leaves kAgN empty on disabled rows, so rows 1 and 3
    // get "1" and "2".
    Index_Row_Build(set.read);
    EXPECT_EQ(set.read.Cell(kAgN, 1), "1");
    EXPECT_EQ(set.read.Cell(kAgN, 2), "");
    EXPECT_EQ(set.read.Cell(kAgN, 3), "2");
    // Rows after the list are reset with Enable "Y" and numbered on.
    EXPECT_EQ(set.read.Cell(kAgN, 4), "3");
}

TEST(SnmpFiles, RoundTripAndDefaults) {
    test::TempDir dir;
    AgentRules agent;
    fill(agent.read, 1, with(kReadRule, {{kAgOnTimer, "Y"}, {kAgTime, "500"}}));
    fill(agent.write, 1, write_rule(kWriteRule));
    // An empty return means the save succeeded, and comparing the generated documents covers every
    // column at once.
    ASSERT_EQ(Save_Agent(agent, dir / "SNMP_Trap.xml"), "");
    AgentRules loaded;
    Load_Agent(loaded, dir / "SNMP_Trap.xml");
    EXPECT_EQ(Agent_Document(loaded), Agent_Document(agent));
    // Loading fills the index column, so row 1 reads "1" although the test never set it.
    EXPECT_EQ(loaded.read.Cell(kAgN, 1), "1");

    ManagerRules manager;
    fill(manager.rules, 1, kV3);
    ASSERT_EQ(Save_Manager(manager, dir / "SNMP_Manager.xml"), "");
    ManagerRules manager_loaded;
    Load_Manager(manager_loaded, dir / "SNMP_Manager.xml");
    EXPECT_EQ(Manager_Document(manager_loaded), Manager_Document(manager));

    // Attributes left out take the column defaults.
    test::Write_File(dir / "SNMP_Manager.xml",
                     "<SNMP_Manager_Access><row IP_Address=\"10.0.0.2\"/></SNMP_Manager_Access>");
    Load_Manager(manager_loaded, dir / "SNMP_Manager.xml");
    EXPECT_EQ(manager_loaded.rules.Cell(kMgEnable, 1), "Y");
    EXPECT_EQ(manager_loaded.rules.Cell(kMgOnTimer, 1), "N");
    EXPECT_EQ(manager_loaded.rules.Cell(kMgConversion, 1), "None");
    const std::string document = Manager_Document(manager);
    EXPECT_NE(document.find("<SNMP_Manager_Access>"), std::string::npos);
    EXPECT_NE(document.find("SW_VERSION = 1.000"), std::string::npos);
    // Community_String is written empty because kV3 sets no community, and it comes right before
    // OID.
    EXPECT_NE(document.find("Community_String=\"\" OID=\"1.3.6.1.2.1.1.5.0\""), std::string::npos);
}

}  // namespace
