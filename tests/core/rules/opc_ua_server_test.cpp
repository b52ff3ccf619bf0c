/*
 * Tests the OPC UA server rules: the data check on Position, the type pick that fills Length and
 * Read/Write, and the save and load of the server file. Each test builds a ServerRules, writes
 * cells through the rule helper and then calls the free functions under test on it. Every check
 * run gets a fresh built-in text table.
 */
#include <gtest/gtest.h>

#include "rules/opc_ua.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::opc_ua;

core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Writes only the Enable, Type and Position cells of one row, so other columns keep what they
// held.
void rule(ServerRules& set, int row, std::string enable, std::string type, std::string position) {
    set.rules.Set_Cell(kSvEnable, row, std::move(enable));
    set.rules.Set_Cell(kSvType, row, std::move(type));
    set.rules.Set_Cell(kSvPosition, row, std::move(position));
}

TEST(OpcUaServer, PositionCheck) {
    ServerRules set;
    rule(set, 1, "Y", "Float", "1999");
    rule(set, 2, "N", "Int16", "5000");
    // Row 2 holds 5000 but is unchecked ("N"), so no failure comes back.
    EXPECT_FALSE(Controllo_dati(set, texts()));
    rule(set, 3, "Y", "Byte", "2000");
    // Row 3 at 2000 fails while row 1 at 1999 passes, and the failure names the row and the
    // Position column.
    const auto failure = Controllo_dati(set, texts());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Error row 3!! Position Must be Between 0 and 2000");
    EXPECT_EQ(failure->column, kSvPosition);
    // A blank Position fails too.
    rule(set, 3, "Y", "Byte", "");
    EXPECT_TRUE(Controllo_dati(set, texts()));
}

TEST(OpcUaServer, PickingATypeSetsLengthAndReadWrite) {
    ServerRules set;
    const std::pair<const char*, const char*> lengths[] = {
        {"Boolean", "1"}, {"Signed Byte", "1"}, {"UInt16", "2"},     {"Float", "4"},
        {"Double", "8"},  {"String", "10"},     {"ByteString", "10"}};
    // Every type in the table sets Length and resets Read/Write to "Read/Write".
    for (const auto& [type, length] : lengths) {
        set.rules.Set_Cell(kSvType, 1, type);
        VarSetLength(set.rules, 1);
        EXPECT_EQ(set.rules.Cell(kSvLength, 1), length) << type;
        EXPECT_EQ(set.rules.Cell(kSvReadWrite, 1), "Read/Write");
    }
    // Here Read/Write is written before the type is picked, and the pick keeps it.
    set.rules.Set_Cell(kSvReadWrite, 2, "Read Only");
    set.rules.Set_Cell(kSvType, 2, "Int32");
    VarSetLength(set.rules, 2);
    EXPECT_EQ(set.rules.Cell(kSvReadWrite, 2), "Read Only");
}

TEST(OpcUaServer, FileRoundTrip) {
    test::TempDir dir;
    ServerRules set;
    rule(set, 1, "Y", "String", "0");
    set.rules.Set_Cell(kSvName, 1, "Tank level");
    rule(set, 2, "N", "Double", "10");
    // An empty string from Save_Server means the save succeeded.
    ASSERT_EQ(Save_Server(set, dir / kServerFile), "");
    const std::string document = Server_Document(set);
    EXPECT_NE(document.find("<OPC_UA_Server>"), std::string::npos);
    EXPECT_NE(document.find("SW_VERSION = 1.001"), std::string::npos);
    EXPECT_NE(document.find("<OPC_UA_Server_Variables>"), std::string::npos);
    EXPECT_NE(document.find("Enable=\"N\" Type=\"Double\""), std::string::npos);
    ServerRules loaded;
    Load_Server(loaded, dir / kServerFile);
    // Loading the saved file and writing it out again gives the same text.
    EXPECT_EQ(Server_Document(loaded), document);

    // A missing Enable counts as checked.
    test::Write_File(dir / kServerFile,
                     "<OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Byte\" Position=\"1\"/>"
                     "</OPC_UA_Server_Variables></OPC_UA_Server>");
    loaded.Reset();
    Load_Server(loaded, dir / kServerFile);
    EXPECT_EQ(loaded.rules.Cell(kSvEnable, 1), "Y");
    EXPECT_EQ(loaded.rules.Rule_Count(), 1);
}

}  // namespace
