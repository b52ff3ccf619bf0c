/*
 * Tests for turning scanned wired and wireless meters into the network XML file that the editor
 * loads back. Each test builds meters from the small helpers below, runs a transfer with a
 * TSaveConfXML request, then reads the written file with pugixml or Load_Network. The tests cover
 * register numbering, how Registers_Of sizes each record, the group and per-meter start modes,
 * append mode, the refusal to touch an unparsable file, and the wireless node layout.
 */
#include "mbus/transfer.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "mbus/meter_bus.h"
#include "mbus/network.h"
#include "support/temp_dir.h"

namespace {

using namespace core::mbus;

// Storage 3, device 1 and tariff 2 are the numbers that reappear in the written description as
// "(U1S3T2)".
TVariable_MBus record(std::uint8_t code, std::int32_t length = 0) {
    TVariable_MBus r;
    r.dimension = code;
    r.nbyte = length;
    r.type_data = 2;
    r.Desc_Type_Data = "Volume (m3)";
    r.function_fild = 1;  // maximum on the bus
    r.storage_number = 3;
    r.device = 1;
    r.tarif = 2;
    return r;
}

// The manufacturer text is fixed, so tests that use this helper vary only the addresses and
// records.
TSlave_MBus meter(std::uint16_t primary, const std::string& secondary,
                  std::vector<TVariable_MBus> records) {
    TSlave_MBus m;
    m.Primary_Addresss = primary;
    m.Secondary_Addresss = secondary;
    m.descManufacture = "ELV";
    m.List_Var = std::move(records);
    return m;
}

// EXPECT rather than ASSERT lets a failed parse go on and return an empty document, so later
// checks fail instead of the test stopping here.
pugi::xml_document load(const std::filesystem::path& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str()));
    return doc;
}

// Gives the ModReg of each Variabile child in document order; pugixml gives 0 when the attribute
// is missing.
std::vector<int> registers(const pugi::xml_node& node) {
    std::vector<int> r;
    for (auto v : node.children("Variabile")) {
        r.push_back(v.attribute("ModReg").as_int());
    }
    return r;
}

TEST(MbusTransfer, RegisterUseByDataField) {
    struct Case {
        std::uint8_t code;
        std::int32_t length;
        Register_Use use;
    };
    // Data field 13 is the only code here whose register count follows the byte length: 4, 5 and 6
    // bytes take 2, 3 and 4 registers. Code 15 takes none and gets Dim 255.
    for (const auto& c : {Case{1, 0, {0, 1}}, Case{4, 0, {2, 2}}, Case{6, 0, {5, 3}},
                          Case{7, 0, {3, 4}}, Case{11, 0, {4, 2}}, Case{13, 4, {7, 2}},
                          Case{13, 5, {7, 3}}, Case{13, 6, {7, 4}}, Case{15, 0, {255, 0}}}) {
        // Packs code and length into one traced number, so code 13 with length 5 shows as 1305.
        SCOPED_TRACE(int{c.code} * 100 + c.length);
        const auto use = Registers_Of(c.code, c.length);
        EXPECT_EQ(use.dim, c.use.dim);
        EXPECT_EQ(use.registers, c.use.registers);
    }
}

TEST(MbusTransfer, ReplacingWritesTwoNodesWithRegistersInTurn) {
    test::TempDir dir;
    TSaveConfXML request;
    request.File_Name = dir / kNetworkFileName;
    const std::vector<TSlave_MBus> meters = {meter(1, "12345678", {record(4), record(2)}),
                                             meter(2, "22", {record(13, 5), record(6)})};
    ASSERT_TRUE(Transfer_Wired(meters, {}, request).written);
    const auto doc = load(request.File_Name);
    const auto root = doc.first_child();
    EXPECT_STREQ(root.name(), "M-Bus_Network");
    EXPECT_FALSE(root.child("Group"));
    const auto first = root.child("Nodo");
    const auto second = first.next_sibling("Nodo");
    ASSERT_TRUE(second);
    // Registers run on across nodes: code 4 takes two registers (1 and 2), so the next record
    // starts at 3; code 2 takes one, so the second node starts at 4.
    EXPECT_EQ(registers(first), (std::vector<int>{1, 3}));
    // The five-byte code 13 record takes registers 4 to 6, so the next record lands on 7, which
    // the reload check below confirms.
    EXPECT_EQ(registers(second), (std::vector<int>{4, 7}));
    const auto v = first.child("Variabile");
    EXPECT_STREQ(v.attribute("Fun_Field").value(), "2");  // bus maximum is list index 2
    EXPECT_STREQ(v.attribute("Desc").value(), "Volume (m3) (U1S3T2)");
    EXPECT_STREQ(second.child("Variabile").attribute("Length").value(), "5");

    // The editor reads the transfer back with the registers in place, and finds no collision.
    const auto loaded = Load_Network(request.File_Name);
    ASSERT_EQ(loaded.nodes.size(), 2u);
    EXPECT_EQ(loaded.nodes[1].Var_List[1].PositionData, 7);
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    EXPECT_TRUE(Check_Network(loaded.nodes, texts).empty());
}

TEST(MbusTransfer, GroupForDeviceCode4AndPerMeterStartRegisters) {
    test::TempDir dir;
    TSaveConfXML request;
    request.File_Name = dir / kNetworkFileName;
    // Device code 4 wraps the nodes in a Group element; the default of 0 writes them straight
    // under the root.
    request.XML_Code_Dev = 4;
    const std::vector<TSlave_MBus> meters = {meter(1, "1", {record(2)}), meter(2, "2", {})};
    ASSERT_TRUE(Transfer_Wired(meters, {}, request).written);
    auto doc = load(request.File_Name);
    const auto group = doc.first_child().child("Group");
    ASSERT_TRUE(group);
    EXPECT_STREQ(group.attribute("Baudrate").value(), "3");
    EXPECT_EQ(std::distance(group.children("Nodo").begin(), group.children("Nodo").end()), 2);
    EXPECT_STREQ(group.child("Nodo").attribute("ID").value(), "1");

    // Mode 1: a start register per meter; unticked records keep their Dim and take none.
    request.XML_Code_Dev = 0;
    // With start mode 1, each meter's block begins at its own SMN_Array entry. Node state and
    // ident number take 100 and 101, and records start at 103.
    request.StartModnode = 1;
    request.SMN_Array = {100, 200};
    request.En_NodeState = true;
    request.En_IdeNum = true;
    const std::vector<TSlave_MBus> two = {meter(1, "1", {record(4), record(4), record(2)}),
                                          meter(2, "2", {record(2)})};
    // The unticked second record takes no register, so it and the ticked record after it both show
    // 105. The unticked second meter still gets its own start, 200.
    const std::vector<Meter_Ticks> ticks = {{true, {true, false, true}}, {false, {}}};
    ASSERT_TRUE(Transfer_Wired(two, ticks, request).written);
    doc = load(request.File_Name);
    const auto first = doc.first_child().child("Nodo");
    EXPECT_STREQ(first.attribute("Node_State").value(), "100");
    EXPECT_STREQ(first.attribute("Ident_Num").value(), "101");
    EXPECT_EQ(registers(first), (std::vector<int>{103, 105, 105}));
    const auto unticked = first.child("Variabile").next_sibling();
    EXPECT_STREQ(unticked.attribute("Enable").value(), "0");
    EXPECT_STREQ(unticked.attribute("Dim").value(), "2");
    const auto second = first.next_sibling("Nodo");
    EXPECT_STREQ(second.attribute("Node_Enable").value(), "0");
    EXPECT_EQ(registers(second), (std::vector<int>{203}));
}

TEST(MbusTransfer, AddingKeepsTheFileAndNeverReplacesAnUnreadableOne) {
    test::TempDir dir;
    TSaveConfXML request;
    request.File_Name = dir / kNetworkFileName;
    const std::vector<TSlave_MBus> meters = {meter(1, "1", {record(2)})};
    // An empty scan returns written false and creates no file.
    EXPECT_FALSE(Transfer_Wired({}, {}, request).written);  // nothing scanned: nothing written
    EXPECT_FALSE(std::filesystem::exists(request.File_Name));
    ASSERT_TRUE(Transfer_Wired(meters, {}, request).written);
    // Append adds a node to the existing file; Mod_Start sets the first register of the added
    // meter to 50.
    request.Append = 1;
    request.Mod_Start = 50;
    ASSERT_TRUE(Transfer_Wired(meters, {}, request).written);
    auto loaded = Load_Network(request.File_Name);
    ASSERT_EQ(loaded.nodes.size(), 2u);
    EXPECT_EQ(loaded.nodes[1].Var_List[0].PositionData, 50);

    // A truncated document makes the append fail with an error and leaves the bytes on disk
    // unchanged.
    test::Write_File(request.File_Name, "<M-Bus_Network><Nodo");
    const auto result = Transfer_Wired(meters, {}, request);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.unreadable);
    EXPECT_NE(result.error, "");
    EXPECT_EQ(test::Read_File(request.File_Name), "<M-Bus_Network><Nodo");
}

TEST(MbusTransfer, WirelessWritesRealRecordsAndTheKey) {
    test::TempDir dir;
    TSaveConfXML request;
    request.File_Name = dir / kNetworkFileName;
    TSlave_wMBus m;
    m.ALA_Manufacturer = 0x2C2D;
    m.ALA_Manu_str = "KAM";
    // The address is stored as a signed 32-bit value, so 0x87654321 is written as -2023406815.
    m.ALA_Address = static_cast<std::int32_t>(0x87654321u);
    m.ALA_Version = 1;
    m.ALA_DeviceType = 7;
    m.Enable_Key = true;
    // Only key byte 15 is set; it is written in decimal (0xAB is 171) as wMBus_Key_16.
    m.Key[15] = 0xAB;
    // A record whose Real_Wireless_Var is false is left out of the node, so only the code 4 record
    // is written.
    TVariable_MBus filler = record(15);
    filler.Real_Wireless_Var = false;
    m.List_Var = {filler, record(4)};
    ASSERT_TRUE(Transfer_Wireless({m}, request).written);
    const auto doc = load(request.File_Name);
    const auto node = doc.first_child().child("Nodo");
    EXPECT_STREQ(node.attribute("MBus_Type").value(), "0");
    EXPECT_STREQ(node.attribute("wMBus_Add").value(), "-2023406815");
    EXPECT_STREQ(node.attribute("wMBus_Key_16").value(), "171");
    EXPECT_STREQ(node.attribute("Descrizione").value(), "KAM");
    ASSERT_EQ(std::distance(node.children().begin(), node.children().end()), 1);
    EXPECT_STREQ(node.child("Variabile").attribute("Position").value(), "2");
}

}  // namespace
