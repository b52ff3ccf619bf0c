/*
 * Tests the M-Bus network file: a full save-and-load round trip, the empty file, defaults and
 * address fallbacks on load, a missing variable type stopping the load, number parsing of
 * hand-edited values, import into the project file, damaged or non-file paths, and the fixed value
 * lists. Each test writes into its own temporary folder, so no file state carries over between
 * tests. Load results are checked through their nodes, error text and unreadable flag.
 */
#include "mbus/network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "mbus/value_lists.h"
#include "support/temp_dir.h"

namespace {

using namespace core::mbus;

// Values sit at range edges: a storage number above the signed 32-bit range, tariff 0xFFFFF, VIFE
// 151 (the last entry of the 152-entry kVifeList), length 191 and position 512. A default-built
// variable is included as well, so the round trip covers both filled and default fields.
Nodi_List sample_network() {
    TNodo wired;
    wired.Description = "Heat meter";
    wired.Node_Pri = 5;
    wired.Node_Sec = 12345678;
    wired.Send_SNK = 1;
    wired.Enable_NS = 1;
    wired.Node_State = 100;
    wired.Node_ID_Type = kSecondaryAddressing;
    wired.Cut_After = 3;
    wired.MSD_Length = 10;
    wired.MSD_Offset = 2;
    TVariabile energy;
    energy.Enable = true;
    energy.Description = "Energy";
    energy.Type_Of_Data = 0;
    energy.Function_Field = 2;
    energy.Dimension = 7;
    energy.PositionData = 1536;
    energy.Storage_Number = 4000000000u;  // above the signed 32-bit range
    energy.Tariff = 0xFFFFF;
    energy.VIFE = 151;
    energy.VIF_ASCII = "kWh";
    energy.Length = 191;
    energy.TP_Mod_Regs = true;
    energy.TP_Mod_Year = 59995;
    energy.Position = 512;
    energy.Post_Operation = 12;
    wired.Var_List = {energy, TVariabile{}};

    TNodo wireless;
    wireless.MBus_Type = kWireless;
    wireless.Enable = 0;
    wireless.wMBus_ManID = "0x2C2D";
    // The wireless address is given in "$" hex form, and the node is disabled, so the round trip
    // also covers Enable 0.
    wireless.wMBus_Add = "$12345678";
    wireless.wMBus_Ver = "1";
    wireless.wMBus_DevType = "7";
    wireless.wMBus_En_Key = 1;
    for (std::size_t k = 0; k < 16; ++k) {
        wireless.wMBus_Key[k] = std::to_string(k * 16);
    }
    wireless.Enable_RSSI = 1;
    wireless.RSSI = 42;
    wireless.Enable_AN = 1;
    wireless.Access_Number = 43;
    return {wired, wireless};
}

TEST(MbusNetwork, SaveAndLoadGiveTheSameNetwork) {
    test::TempDir dir;
    const auto file = dir / kNetworkFileName;
    const auto nodes = sample_network();
    // Save_Network returns an error text that is empty on success.
    ASSERT_EQ(Save_Network(nodes, file), "");
    const auto loaded = Load_Network(file);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.nodes, nodes);
    // The raw file must start with the root element, carry the version comment and write the
    // storage number unsigned.
    const std::string text = test::Read_File(file);
    EXPECT_TRUE(text.starts_with("<M-Bus_Network>"));
    EXPECT_NE(text.find("<!--SW_VERSION = 1.002-->"), std::string::npos);
    EXPECT_NE(text.find("StoNumber=\"4000000000\""), std::string::npos);
}

TEST(MbusNetwork, EmptyNetwork) {
    test::TempDir dir;
    const auto file = dir / kNetworkFileName;
    // A file that does not exist yet loads as an empty network.
    EXPECT_TRUE(Load_Network(file).nodes.empty());  // missing file
    ASSERT_EQ(Save_Network({}, file), "");
    // An empty network is a self-closing root element followed by the version comment, each on its
    // own line.
    EXPECT_EQ(test::Read_File(file), "<M-Bus_Network />\n<!--SW_VERSION = 1.002-->\n");
    EXPECT_TRUE(Load_Network(file).nodes.empty());
}

TEST(MbusNetwork, DefaultsAndAddresses) {
    test::TempDir dir;
    const auto file = dir / kNetworkFileName;
    test::Write_File(file,
                     "<M-Bus_Network>"
                     "<Nodo ID=\"7\" Node_ID_Type=\"1\" ID_Primary=\"9\"/>"
                     "<Nodo ID=\"8\" ID_Secondary=\"9\"/>"
                     "<Nodo Node_State=\"abc\"><Variabile Enable=\"true\" Type=\"2\" "
                     "Fun_Field=\"0\" Dim=\"1\" VIFE=\"255\"/></Nodo>"
                     "<Nodo ID=\"x\" ID_Primary=\"12\"/>"
                     "</M-Bus_Network>");
    const auto loaded = Load_Network(file);
    ASSERT_EQ(loaded.nodes.size(), 4u);
    // When ID reads as a number it is placed by Node_ID_Type: as the secondary address for type 1
    // (node 0 gets Node_Sec 7) and as the primary otherwise (node 1 gets Node_Pri 8). The other
    // address becomes 1, and the ID_Primary and ID_Secondary attributes are not used.
    EXPECT_EQ(loaded.nodes[0].Node_Sec, 7);
    EXPECT_EQ(loaded.nodes[0].Node_Pri, 1);
    EXPECT_EQ(loaded.nodes[1].Node_Pri, 8);
    EXPECT_EQ(loaded.nodes[1].Node_Sec, 1);
    // No address attributes and an unreadable Node_State: this node shows the load defaults.
    const TNodo& bare = loaded.nodes[2];
    EXPECT_EQ(bare.Node_Pri, 1);
    EXPECT_EQ(bare.Node_Sec, 1);
    EXPECT_EQ(bare.Enable, 1);
    EXPECT_EQ(bare.MBus_Type, kWired);
    EXPECT_EQ(bare.Node_State, 0);
    ASSERT_EQ(bare.Var_List.size(), 1u);
    EXPECT_FALSE(bare.Var_List[0].Enable);  // only "1" enables
    EXPECT_EQ(bare.Var_List[0].Position, 1);
    EXPECT_EQ(Vife_Caption(bare.Var_List[0].VIFE), "Not Selected");
    EXPECT_EQ(loaded.nodes[3].Node_Pri, 12);  // an unreadable ID falls back to the two addresses
}

TEST(MbusNetwork, AVariableWithoutItsTypeStopsTheLoad) {
    test::TempDir dir;
    const auto file = dir / kNetworkFileName;
    test::Write_File(file,
                     "<M-Bus_Network><Nodo Descrizione=\"A\">"
                     "<Variabile Type=\"1\" Fun_Field=\"0\" Dim=\"2\"/>"
                     "<Variabile Type=\"1\" Fun_Field=\"0\"/>"
                     "<Variabile Type=\"3\" Fun_Field=\"0\" Dim=\"2\"/>"
                     "</Nodo><Nodo Descrizione=\"B\"/></M-Bus_Network>");
    // The second variable lacks Dim, so the load stops there: node A keeps only its first
    // variable, and the third variable and node B are never read. The error quotes the missing
    // value as empty text.
    const auto loaded = Load_Network(file);
    EXPECT_EQ(loaded.error, "'' is not a valid integer value");
    ASSERT_EQ(loaded.nodes.size(), 1u);
    EXPECT_EQ(loaded.nodes[0].Var_List.size(), 1u);
}

TEST(MbusNetwork, ASecondSignMakesANumberUnreadable) {
    test::TempDir dir;
    const auto file = dir / kNetworkFileName;
    // Hand-edited values: a sign after the sign or after the hex prefix is not a number (and
    // the lowest 64-bit value behind two minus signs must not be negated).
    const std::pair<const char*, std::int32_t> cases[] = {
        {"--9223372036854775808", 0},
        {"+-5", 0},
        {"--5", 0},
        {"0x-5", 0},
        {"-$-5", 0},
        {"-0x10", -16},
        {"$FF", 255},
        {"+7", 7},
        {"-5", -5},
    };
    // Each case rewrites the same file with one Node_State value; an unreadable value loads as 0
    // and does not fail the load.
    for (const auto& [text, expected] : cases) {
        test::Write_File(file, std::string("<M-Bus_Network><Nodo Node_State=\"") + text +
                                   "\"/></M-Bus_Network>");
        const auto loaded = Load_Network(file);
        ASSERT_EQ(loaded.nodes.size(), 1u) << text;
        EXPECT_EQ(loaded.nodes[0].Node_State, expected) << text;
    }
    // The same text in a variable's Type is an error that quotes the text, because a missing or
    // unreadable type stops the load.
    test::Write_File(file,
                     "<M-Bus_Network><Nodo><Variabile Type=\"--9223372036854775808\" "
                     "Fun_Field=\"0\" Dim=\"0\"/></Nodo></M-Bus_Network>");
    EXPECT_EQ(Load_Network(file).error, "'--9223372036854775808' is not a valid integer value");
}

TEST(MbusNetwork, ImportCopiesTheChosenFile) {
    test::TempDir dir;
    const auto chosen = dir / "other.xml";
    const auto project = dir / kNetworkFileName;
    // The chosen file and the project file start with different contents, so the comparison below
    // shows a byte-for-byte copy.
    ASSERT_EQ(Save_Network(sample_network(), chosen), "");
    ASSERT_EQ(Save_Network({}, project), "");
    const auto loaded = Import_Network(chosen, project);
    EXPECT_EQ(loaded.nodes, sample_network());
    EXPECT_EQ(test::Read_File(project), test::Read_File(chosen));
    // A failed import reports an error and leaves the project file as it was.
    EXPECT_NE(Import_Network(dir / "missing.xml", project).error, "");
    EXPECT_EQ(test::Read_File(project), test::Read_File(chosen));  // untouched
}

TEST(MbusNetwork, ADamagedFileIsReportedAndAnImportChecksTheChosenFileFirst) {
    test::TempDir dir;
    const auto project = dir / kNetworkFileName;
    const std::string damaged = "<M-Bus_Network><Nodo Descrizione=\"A\"></M-Bus_Net";
    test::Write_File(project, damaged);
    const auto loaded = Load_Network(project);
    EXPECT_TRUE(loaded.unreadable);
    EXPECT_NE(loaded.error, "");
    EXPECT_TRUE(loaded.nodes.empty());
    EXPECT_FALSE(Load_Network(dir / "missing.xml").unreadable);  // a missing file is no damage
    // A folder in a file's place is not read: its reported size would be taken for a buffer.
    std::filesystem::create_directory(dir / "folder.xml");
    EXPECT_TRUE(Load_Network(dir / "folder.xml").unreadable);
    EXPECT_TRUE(Import_Network(dir / "folder.xml", dir / "other.xml").unreadable);

    // The project holds a valid network before the damaged import, so an unchanged file proves the
    // project's network is kept.
    ASSERT_EQ(Save_Network(sample_network(), project), "");
    const auto before = test::Read_File(project);
    const auto chosen = dir / "chosen.xml";
    test::Write_File(chosen, damaged);
    const auto imported = Import_Network(chosen, project);
    EXPECT_TRUE(imported.unreadable);
    EXPECT_EQ(test::Read_File(project), before);  // the project's network is kept
}

TEST(MbusNetwork, ValueLists) {
    // The indices and the exact texts, including trailing and doubled spaces, must stay as they
    // are, because the stored VIFE, type and post-operation values are indices into these lists.
    EXPECT_EQ(kVifeList.size(), 152u);
    EXPECT_EQ(kVifeList[151], "Overflow values");
    EXPECT_EQ(kVifeList[38], "Volts ");
    EXPECT_EQ(kTypeOfDataList[19], "Type of  Data in VIFE");
    EXPECT_EQ(kPostOperationList[12], " * 1000000");
}

}  // namespace
