/*
 * Tests the M-Bus editor's checks and conversions against one small fixed network: node input
 * checks, variable register collisions, page round trips, the new-ID dialog with paste, captions
 * and the whole-network check. Failures are compared by their text numbers, which index the
 * built-in text table that texts() fills once and every test shares. Each table-driven test calls
 * a factory per case, so one case's edits never reach another case.
 */
#include "mbus/meter_bus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace core::mbus;

// Filled on the first call through a function-local static and shared afterwards; the network
// check's message is compared with texts()[1892], so the code under test and the expectation must
// read the same table.
const core::lang::TextTable& texts() {
    static const core::lang::TextTable table = [] {
        core::lang::TextTable t;
        t.Fill_Builtin();
        return t;
    }();
    return table;
}

// Builds an enabled variable at one register; a year above zero also turns on its time point,
// which starts at that year register. For example, variable("Time", 40, 50) gives TP_Mod_Regs true
// and TP_Mod_Year 50, and the cases below show that it occupies 50..55.
TVariabile variable(const std::string& description, std::int32_t position_data,
                    std::int32_t year = 0) {
    TVariabile v;
    v.Enable = true;
    v.Description = description;
    v.PositionData = position_data;
    v.TP_Mod_Regs = year > 0;
    v.TP_Mod_Year = year;
    return v;
}

// A wired heat meter at primary 5 (node state 10, identification 20, two variables, one with
// a time point at 50..55), a wireless meter whose unused primary address is 5 (RSSI 60), a
// wired meter at secondary address 5 and a disabled meter with node state 70.
Nodi_List network() {
    TNodo heat;
    heat.Description = "Heat";
    heat.Node_Pri = 5;
    heat.Node_State = 10;
    heat.Ident_Num = 20;
    heat.Var_List = {variable("Energy", 30), variable("Time", 40, 50)};
    TNodo radio;
    radio.Description = "Radio";
    // Same Node_Pri 5 as the heat node, but the "beside a wireless node" case shows that a wired
    // primary check does not count a wireless node's primary.
    radio.MBus_Type = kWireless;
    radio.Node_Pri = 5;
    radio.RSSI = 60;
    TNodo secondary;
    secondary.Description = "Sec";
    // Secondary addressing at 5; the without_heat case shows that a wired primary 5 does not
    // collide with a secondary 5.
    secondary.Node_ID_Type = kSecondaryAddressing;
    secondary.Node_Sec = 5;
    TNodo off;
    // Disabled; the "disabled node" variable case shows that its node state 70 stays free.
    off.Enable = 0;
    off.Node_State = 70;
    return {heat, radio, secondary, off};
}

// Only the primary address is set and every other field keeps Node_Input's defaults, so a case
// changes just what it tests.
Node_Input wired(const std::string& primary) {
    Node_Input in;
    in.primary_address = primary;
    return in;
}

// Every identification field is readable, so a case that breaks one field gets only that field's
// failure.
Node_Input wireless() {
    Node_Input in;
    in.mbus_type = kWireless;
    in.man_id = "0x2C2D";
    in.address = "0x12345678";
    in.version = "1";
    in.device_type = "7";
    return in;
}

// Reduces failures to their text numbers, in order and with duplicates, so a whole expected list
// can be compared.
std::vector<int> numbers(const std::vector<Editor_Failure>& failures) {
    std::vector<int> n;
    for (const auto& f : failures) {
        n.push_back(f.text);
    }
    return n;
}

TEST(MbusEditor, NodeChecks) {
    struct Case {
        const char* name;
        std::function<Node_Input()> input;
        Nodi_List nodes;
        Tree_Selection selection;
        bool modify;
        std::vector<int> texts;
    };
    const Nodi_List all = network();
    // Drops the heat node, so primary 5 is held only by the wireless node and the
    // secondary-addressed node.
    const Nodi_List without_heat(all.begin() + 1, all.end());
    // The selection {0, -1} stands for node 0 itself (used with modify) and {0, 1} for its second
    // variable; the expected texts list the failure numbers in the order they are reported.
    const Case cases[] = {
        {"wireless manufacturer 70000",
         [] {
             auto i = wireless();
             i.man_id = "70000";
             return i;
         },
         network(),
         {},
         false,
         {1845}},
        {"wireless address above 32 bits",
         [] {
             auto i = wireless();
             i.address = "4294967296";
             return i;
         },
         network(),
         {},
         false,
         {1846}},
        {"wireless key byte 3",
         [] {
             auto i = wireless();
             i.key_enable = true;
             // Every key byte is set to a readable zero so that only index 2, which the case name
             // calls byte 3, fails.
             i.key.fill("0");
             i.key[2] = "$100";
             return i;
         },
         network(),
         {},
         false,
         {1851}},
        {"wireless register not a number",
         [] {
             auto i = wireless();
             // An empty register text is not a number.
             i.rssi = "";
             return i;
         },
         network(),
         {},
         false,
         {1867}},
        {"wireless identification = node state",
         [] {
             auto i = wireless();
             i.w_node_state = "7";
             i.w_ident = "7";
             return i;
         },
         network(),
         {},
         false,
         {1869}},
        {"wireless RSSI = access number",
         [] {
             auto i = wireless();
             i.rssi = "9";
             i.w_access = "9";
             return i;
         },
         network(),
         {},
         false,
         {1874}},
        {"wired primary duplicate", [] { return wired("5"); }, network(), {}, false, {1892}},
        {"wired primary 5 beside a wireless node and a secondary 5",
         [] { return wired("5"); },
         without_heat,
         {},
         false,
         {}},
        {"modifying a node keeps its own address",
         [] { return wired("5"); },
         network(),
         {0, -1},
         true,
         {}},
        {"wired secondary duplicate",
         [] {
             auto i = wired("0");
             i.primary = false;
             i.secondary_address = "5";
             return i;
         },
         network(),
         {},
         false,
         {1892}},
        {"a variable selected: its node is compared too, and the checks go on",
         [] {
             // With variable {0, 1} selected, its node's own address 5 is still compared, so the
             // duplicate is reported and the node-state check still runs: three numbers, in order.
             auto i = wired("5");
             i.node_state_on = true;
             i.node_state = "2000";
             return i;
         },
         network(),
         {0, 1},
         false,
         {1892, 1891, 1877}},
        {"wired primary not a number", [] { return wired("abc"); }, network(), {}, false, {1875}},
        {"wired node state = identification",
         [] {
             auto i = wired("9");
             i.node_state_on = i.ident_on = true;
             i.node_state = i.ident = "100";
             return i;
         },
         network(),
         {},
         false,
         {1879}},
        {"unchecked registers count as absent",
         [] {
             // The registers are equal, but their _on flags stay false, so nothing is compared.
             auto i = wired("9");
             i.node_state = i.ident = "100";
             return i;
         },
         network(),
         {},
         false,
         {}},
        {"manufacturer data length plus offset",
         [] {
             auto i = wired("9");
             i.msd_on = true;
             // The failure concerns length plus offset (200 + 50), as the case name says, checked
             // together with the data register 300.
             i.msd = "300";
             i.msd_length = "200";
             i.msd_offset = "50";
             return i;
         },
         network(),
         {},
         false,
         {1885}},
        {"access number = identification",
         [] {
             auto i = wired("9");
             i.ident_on = i.access_on = true;
             i.ident = i.access = "20";
             return i;
         },
         network(),
         {},
         false,
         {1887}},
    };
    // SCOPED_TRACE tags any mismatch with the case name, and c.input() builds a fresh input for
    // each check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(Check_Node(c.input(), c.nodes, c.selection, c.modify, texts())), c.texts);
    }
}

// Check_Variable returns at most one failure, so each case expects one text number, or 0 for none;
// every case starts from the free register 11 and edits one field.
TEST(MbusEditor, VariableChecksAndRegisterCollisions) {
    struct Case {
        const char* name;
        std::function<void(Variable_Input&)> edit;
        Tree_Selection skip;
        int text;  // 0: accepted
    };
    const Case cases[] = {
        {"free register", [](Variable_Input& v) { v.position_data = "11"; }, {}, 0},
        {"register 0", [](Variable_Input& v) { v.position_data = "0"; }, {}, 1835},
        {"storage above 32 bits", [](Variable_Input& v) { v.storage = "0x100000000"; }, {}, 1838},
        {"tariff", [](Variable_Input& v) { v.tariff = "1048576"; }, {}, 1839},
        {"variable length 192",
         [](Variable_Input& v) {
             v.dimension = kDimensionVariableLength;
             // Length is checked only for the variable-length dimension; the next case sets 999
             // with the default dimension and passes.
             v.length = "192";
         },
         {},
         1840},
        {"length ignored for fixed dimensions", [](Variable_Input& v) { v.length = "999"; }, {}, 0},
        {"year register 0",
         [](Variable_Input& v) {
             v.type = kTypeTimePoint;
             v.time_point = true;
             v.year = "0";
         },
         {},
         1841},
        {"own time point covers the register (96 + 5 >= 100)",
         [](Variable_Input& v) {
             // The time point from year 96 reaches 96 + 5 = 101, which covers the variable's own
             // data register 100; the next case's 94 ends at 99.
             v.position_data = "100";
             v.type = kTypeTimePoint;
             v.time_point = true;
             v.year = "96";
         },
         {},
         1842},
        {"own time point below the register (94)",
         [](Variable_Input& v) {
             v.position_data = "100";
             v.type = kTypeTimePoint;
             v.time_point = true;
             v.year = "94";
         },
         {},
         0},
        {"position 513", [](Variable_Input& v) { v.position = "513"; }, {}, 1844},
        {"node state of an enabled node, published or not",
         [](Variable_Input& v) { v.position_data = "10"; },
         {},
         1787},
        {"identification register", [](Variable_Input& v) { v.position_data = "20"; }, {}, 1789},
        {"wireless RSSI", [](Variable_Input& v) { v.position_data = "60"; }, {}, 1791},
        {"disabled node", [](Variable_Input& v) { v.position_data = "70"; }, {}, 0},
        {"another variable's register",
         [](Variable_Input& v) { v.position_data = "30"; },
         {},
         1805},
        {"modifying a variable keeps its own register",
         [](Variable_Input& v) { v.position_data = "30"; },
         {0, 0},
         0},
        {"inside another variable's time point (50..55)",
         [](Variable_Input& v) { v.position_data = "55"; },
         {},
         1811},
        {"after another variable's time point",
         [](Variable_Input& v) { v.position_data = "56"; },
         {},
         0},
        {"own time point over another variable's register (28..32 holds 30)",
         [](Variable_Input& v) {
             // A time point starting at 28 spans the heat node's Energy register 30.
             v.position_data = "200";
             v.type = kTypeTimePoint;
             v.time_point = true;
             v.year = "28";
         },
         {},
         1823},
        {"own time point over a node state",
         [](Variable_Input& v) {
             // A time point starting at 6 reaches the heat node's state register 10.
             v.position_data = "200";
             v.type = kTypeTimePoint;
             v.time_point = true;
             v.year = "6";
         },
         {},
         1799},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Variable_Input in;
        in.position_data = "11";
        c.edit(in);
        const auto failure = Check_Variable(in, network(), c.skip, texts());
        EXPECT_EQ(failure ? failure->text : 0, c.text);
    }
    // Register 55 lies only inside Time's time point, not on its register 40, so the message names
    // the node and the variable and marks the hit as a time point.
    Variable_Input at_55;
    at_55.position_data = "55";
    const auto hit = Check_Variable(at_55, network(), {}, texts());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->message,
              "Error!! ModBus Register already use in the Node \"Heat\", Variable \"Time\" (Time "
              "Point)");
}

TEST(MbusEditor, PagesRoundTripAndSelectedVariablesNodeFillsANewNode) {
    // The radio node, with the key enabled and its bytes set to 0, 16, ..., 240 as decimal text;
    // converting to the page and back must give an equal node, so every page field survives the
    // round trip.
    TNodo node = network()[1];
    node.wMBus_En_Key = 1;
    for (int k = 0; k < 16; ++k) {
        node.wMBus_Key[static_cast<std::size_t>(k)] = std::to_string(k * 16);
    }
    node.wMBus_Add = "0x01020304";
    node.Enable_RSSI = 1;
    EXPECT_EQ(Node_From_Input(Node_Input_Of(node)), node);
    const TVariabile v = network()[0].Var_List[1];
    EXPECT_EQ(Variable_From_Input(Variable_Input_Of(v)), v);
    TVariabile no_vife = v;
    // VIFE 255 appears as 0 on the variable page.
    no_vife.VIFE = 255;
    EXPECT_EQ(Variable_Input_Of(no_vife).vife, 0);
}

TEST(MbusEditor, NewIdDialogAndPaste) {
    const auto nodes = network();
    // A variable's first paste: the scale row is empty.
    auto var_dialog = New_ID_For_Variable(nodes[0].Var_List[0]);
    // A fresh variable dialog fails only on the empty scale row.
    EXPECT_EQ(numbers(Check_New_ID(var_dialog, nodes, texts())), std::vector<int>{2017});
    var_dialog.groups[0].scale = "0";
    // The register is still Energy's own 30, which the network already holds.
    EXPECT_EQ(numbers(Check_New_ID(var_dialog, nodes, texts())), std::vector<int>{1805});
    var_dialog.groups[0].reg = "31";
    EXPECT_TRUE(Check_New_ID(var_dialog, nodes, texts()).empty());
    var_dialog.groups[0].scale = "10";  // the scale row hits the node state
    EXPECT_EQ(numbers(Check_New_ID(var_dialog, nodes, texts())), std::vector<int>{1793});

    // Both publish flags are set on the source so that the paste can show they are dropped.
    TNodo source = nodes[0];
    source.Enable_NS = 1;
    source.Enable_IN = 1;
    const TNodo copy = Copy_Of_Node(source);
    // A copied wired node opens form type 1, with one group per variable.
    auto dialog = New_ID_For_Node(copy);
    EXPECT_EQ(dialog.form_type, 1);
    ASSERT_EQ(dialog.groups.size(), 2u);
    for (auto& g : dialog.groups) {
        g.scale = "0";
    }
    // Same address and registers: the address is taken, the registers collide.
    EXPECT_EQ(numbers(Check_New_ID(dialog, nodes, texts())), (std::vector<int>{1890, 1805, 1805}));
    // Only the address failure remains; the earlier register collisions no longer show once this
    // address is set.
    dialog.primary_address = "300";
    EXPECT_EQ(numbers(Check_New_ID(dialog, nodes, texts())), std::vector<int>{2013});
    // All of these values are unused in the network, so the dialog passes and the paste can run.
    dialog.primary_address = "6";
    dialog.node_state = "110";
    dialog.ident = "120";
    dialog.groups[0].reg = "130";
    dialog.groups[1].reg = "140";
    dialog.groups[1].time_point = "150";
    EXPECT_TRUE(Check_New_ID(dialog, nodes, texts()).empty());
    // Paste_Node returns an optional node: the copy with the dialog's address and registers
    // applied.
    const auto pasted = Paste_Node(copy, dialog);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->Node_Pri, 6);
    EXPECT_EQ(pasted->Enable_NS, 0);  // publish flags are not copied
    EXPECT_EQ(pasted->Enable_IN, 0);
    EXPECT_EQ(pasted->Node_State, 110);
    EXPECT_EQ(pasted->Var_List[1].PositionData, 140);
    EXPECT_EQ(pasted->Var_List[1].TP_Mod_Year, 150);
    EXPECT_EQ(pasted->Description, "Heat");
    dialog.ident = "x";
    EXPECT_FALSE(Paste_Node(copy, dialog));  // a register edit without a number changes nothing

    // A copied wireless node opens form type 3, and an address above 32 bits fails.
    auto radio = New_ID_For_Node(Copy_Of_Node(nodes[1]));
    EXPECT_EQ(radio.form_type, 3);
    radio.w_address = "0x100000000";
    EXPECT_EQ(numbers(Check_New_ID(radio, nodes, texts())), std::vector<int>{2015});
}

TEST(MbusEditor, CaptionsAndWholeNetworkCheck) {
    auto nodes = network();
    EXPECT_EQ(Node_Caption(nodes[0]), "ID 5 - Heat");
    EXPECT_EQ(Node_Caption(nodes[2]), "ID 5 - Sec");
    nodes[1].wMBus_Add = "0x10";
    EXPECT_EQ(Node_Caption(nodes[1]), "wM-Bus Node - Address 0x10 - Radio");
    EXPECT_EQ(Variable_Caption(nodes[0].Var_List[0]), "VAR - Energy");

    // With readable wireless identification fields, the base network passes as a whole.
    nodes[1].wMBus_ManID = "1";
    nodes[1].wMBus_Add = "1";
    nodes[1].wMBus_Ver = "1";
    nodes[1].wMBus_DevType = "1";
    EXPECT_TRUE(Check_Network(nodes, texts()).empty());
    // Adds a second user of register 30 and a duplicate of node 0; only the first reported line is
    // checked, for its location and for the table text it carries.
    nodes[2].Var_List.push_back(variable("Twice", 30));
    nodes.push_back(nodes[0]);  // the same address again
    const auto lines = Check_Network(nodes, texts());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].where, "Node 1");
    EXPECT_EQ(lines[0].message, texts()[1892]);
}

}  // namespace
