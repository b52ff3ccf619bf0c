/*
 * Exercises the BACnet master access rules, whose read and write grids change their key and hidden
 * columns with the variant passed to Reset. Most tests start from one valid read rule and one
 * valid write rule and change one to three cells. They then check the first failure Controllo_dati
 * reports: its text index, its grid, and its message built from the built-in TextTable. Other
 * tests cover the variant read from ParGen.xml, loading with defaults and saving, and importing
 * EDE object lists with positions laid end to end. Device key validation and the byte-count
 * helpers behind the NByte hint are also covered.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "readers/ede_reader.h"
#include "rules/bacnet.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::bacnet;

core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Read cells from Enable on: Enable, key, type, instance, property, NByte, En Dest, D Net,
// D Len, D Add, Poll Time, Max Err.
void read_rule(BACnetAccessRules& set, int row, const std::vector<std::string>& cells) {
    // Entry i goes to column i+1, so the first entry lands in column 1.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set.read.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
}
// A read rule that passes every check under the IP variant; run swaps its key for MS/TP.
std::vector<std::string> good_read() {
    return {"Y",
            "192.168.0.10",
            "Analog Input",
            "1",
            "Present Value (85)",
            "4",
            "N",
            "1",
            "",
            "",
            "1000",
            "0"};
}
// Write cells: Enable, key, type, data type, instance, property, priority, NByte, En Dest,
// D Net, D Len, D Add, Change, Timer, Poll Time, Max Err.
void write_rule(BACnetAccessRules& set, int row, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set.write.Set_Cell(static_cast<int>(i) + 1, row, cells[i]);
    }
}
// A write rule that passes under IP: Analog Output with Real data, priority 0, NByte 4,
// destination off and no timer or change trigger.
std::vector<std::string> good_write() {
    return {"Y",
            "192.168.0.10",
            "Analog Output",
            "Real",
            "1",
            "Present Value (85)",
            "0",
            "4",
            "N",
            "1",
            "",
            "",
            "N",
            "N",
            "",
            "0"};
}

// One check case: the variant for Reset, which grid to alter, up to three column/value pairs (col2
// and col3 are skipped while -1), and the expected text index with its message tail.
struct Case {
    const char* name;
    int variant;
    bool write;
    int col;
    std::string value;
    int text;  // 0: passes
    std::string tail = "";
    int col2 = -1;
    std::string value2 = "";
    int col3 = -1;
    std::string value3 = "";
};

// Reset comes first so the variant's layout applies, then both valid rules are written. MS/TP gets
// the key "5" in place of the IP one, and last the case's cells overwrite the chosen grid, so only
// those cells can fail.
std::optional<RuleFailure> run(const Case& c, const core::lang::TextTable& t) {
    BACnetAccessRules set;
    set.Reset(c.variant);
    read_rule(set, 1, good_read());
    write_rule(set, 1, good_write());
    if (c.variant == kBACnetMSTP) {
        set.read.Set_Cell(kRdKey, 1, "5");
        set.write.Set_Cell(kWrKey, 1, "5");
    }
    RuleTable& table = c.write ? set.write : set.read;
    table.Set_Cell(c.col, 1, c.value);
    if (c.col2 != -1) {
        table.Set_Cell(c.col2, 1, c.value2);
    }
    if (c.col3 != -1) {
        table.Set_Cell(c.col3, 1, c.value3);
    }
    return Controllo_dati(set, t);
}

// Checks run in a fixed order and the first failure wins. Bounds are tried from both sides: object
// type 128 passes (with property 512) while 127 and 1024 fail; instance 4294967295 passes and
// 4294967296 fails; property 4184303 passes and 4184304 fails. Variant 7 leaves the key unchecked,
// and a disabled rule is not checked at all.
TEST(BACnetMaster, ChecksInOrderPerVariant) {
    const auto t = texts();
    // Destination length 6 needs a destination with a port. M3 needs exactly three comma-separated
    // values, each below 256, and is accepted in either case. On the write side a blank key ends
    // the list, so nothing is checked, and Poll Time -5 fails only with Timer set. Mismatched data
    // types share one text whose tail names the type expected.
    const Case cases[] = {
        {"read ok", kBACnetIP, false, kRdMaxErr, "0", 0},
        {"IP key", kBACnetIP, false, kRdKey, "192.168.0", 1338},
        {"MS/TP key", kBACnetMSTP, false, kRdKey, "255", 1339},
        {"other variant: key not checked", 7, false, kRdKey, "junk", 0},
        {"object type", kBACnetIP, false, kRdObjectType, "Door", 1340},
        {"proprietary 128", kBACnetIP, false, kRdObjectType, "128", 0, "", kRdProperty, "512"},
        {"127", kBACnetIP, false, kRdObjectType, "127", 1340},
        {"1024", kBACnetIP, false, kRdObjectType, "1024", 1340},
        {"instance 64-bit", kBACnetIP, false, kRdInstance, "4294967295", 0},
        {"instance too big", kBACnetIP, false, kRdInstance, "4294967296", 1341},
        {"polarity of binary input", kBACnetIP, false, kRdProperty, "Polarity (84)", 0, "",
         kRdObjectType, "Binary Input"},
        {"polarity of analog input", kBACnetIP, false, kRdProperty, "Polarity (84)", 1342},
        {"property 511", kBACnetIP, false, kRdProperty, "511", 1342},
        {"property 4184303", kBACnetIP, false, kRdProperty, "4184303", 0},
        {"property 4184304", kBACnetIP, false, kRdProperty, "4184304", 1342},
        {"nbyte", kBACnetIP, false, kRdNByte, "256", 1343},
        {"d net", kBACnetIP, false, kRdEnDest, "y", 1370, "", kRdDNet, "0"},
        {"d len 6 with port", kBACnetIP, false, kRdEnDest, "Y", 0, "", kRdDLen, "6", kRdDAdd,
         "192.168.0.15:47808"},
        {"d len 6 without port", kBACnetIP, false, kRdDLen, "6", 1374, "", kRdEnDest, "Y", kRdDAdd,
         "192.168.0.15"},
        {"M9", kBACnetIP, false, kRdDLen, "M9", 1386, "", kRdEnDest, "Y"},
        {"d len 3", kBACnetIP, false, kRdDLen, "3", 1371, "", kRdEnDest, "Y"},
        {"M3 two bytes", kBACnetIP, false, kRdEnDest, "Y", 1388, "", kRdDLen, "M3", kRdDAdd,
         "1, 2"},
        {"M3 four bytes", kBACnetIP, false, kRdEnDest, "Y", 1384, "", kRdDLen, "M3", kRdDAdd,
         "1,2,3,4"},
        {"M3 byte 256", kBACnetIP, false, kRdEnDest, "Y", 1382, "", kRdDLen, "M3", kRdDAdd,
         "1,256,3"},
        {"M3 ok", kBACnetIP, false, kRdEnDest, "Y", 0, "", kRdDLen, "m3", kRdDAdd, "1, 2, 3"},
        {"poll", kBACnetIP, false, kRdPollTime, "100000001", 1344},
        {"max err", kBACnetIP, false, kRdMaxErr, "65536", 1345},
        {"disabled rule not checked", kBACnetIP, false, kRdEnable, "N", 0, "", kRdMaxErr, "x"},
        {"write ok", kBACnetIP, true, kWrMaxErr, "0", 0},
        {"write IP", kBACnetIP, true, kWrKey, "", 0},  // blank key ends the list
        {"write IP bad", kBACnetIP, true, kWrKey, "1.2.3.400", 1347},
        {"write slave", kBACnetMSTP, true, kWrKey, "-2", 1348},
        {"write object input", kBACnetIP, true, kWrObjectType, "Analog Input", 1349},
        {"write instance", kBACnetIP, true, kWrInstance, "x", 1350},
        {"write property", kBACnetIP, true, kWrProperty, "Units (117)", 1351},
        {"AO with unsigned", kBACnetIP, true, kWrDataType, "Unsigned Int", 1358, "Real"},
        {"PIV with real", kBACnetIP, true, kWrObjectType, "Positive Integer Value", 1358,
         "Unsigned Int"},
        {"life safety", kBACnetIP, true, kWrObjectType, "Life Safety Zone", 1352},
        {"proprietary any type", kBACnetIP, true, kWrObjectType, "300", 0, "", kWrDataType, "Time"},
        {"priority", kBACnetIP, true, kWrPriority, "17", 1353},
        {"real NByte 5", kBACnetIP, true, kWrNByte, "5", 1354, "4"},
        {"octet string 255", kBACnetIP, true, kWrNByte, "255", 0, "", kWrObjectType, "500",
         kWrDataType, "Octet String"},
        {"write dest", kBACnetIP, true, kWrEnDest, "Y", 1375, "", kWrDNet, "65536"},
        {"poll only with timer", kBACnetIP, true, kWrPollTime, "-5", 0},
        {"poll with timer", kBACnetIP, true, kWrPollTime, "-5", 1355, "", kWrTimer, "Y"},
        {"write max err", kBACnetIP, true, kWrMaxErr, "70000", 1356},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = run(c, t);
        if (c.text == 0) {
            EXPECT_FALSE(failure) << failure->message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text, c.text);
        // Grid is 0 for read failures and 1 for write failures, and the message prefix text
        // differs with it.
        EXPECT_EQ(failure->grid, c.write ? 1 : 0);
        EXPECT_EQ(failure->message, t[c.write ? 1346 : 1337] + "1" + t[c.text] + c.tail);
    }
}

// Variant 2 hides the read key column and makes the object type column the write grid's key. A
// rule counts only when its key cell is filled, so a row holding just an object type counts only
// under variant 2.
TEST(BACnetMaster, KeyColumnFollowsVariant) {
    BACnetAccessRules set;
    for (int variant : {kBACnetIP, kBACnetMSTP, 2}) {
        set.Reset(variant);
        EXPECT_EQ(set.read.Hidden(kRdKey), variant == 2);
        EXPECT_EQ(set.write.Key_Column(), variant == 2 ? kRdObjectType : kRdKey);
        set.read.Set_Cell(kRdObjectType, 1, "Analog Input");
        EXPECT_EQ(set.read.Rule_Count(), variant == 2 ? 1 : 0);
    }
    // Under variant 2 Key_Header(true) is kNoText, while under MS/TP Key_Header(false) has a text.
    EXPECT_EQ(set.Key_Header(true), kNoText);
    set.Reset(kBACnetMSTP);
    EXPECT_EQ(set.Key_Header(false), 1322);
    // Swap and Convertion stay hidden, and the read position column offers 1440 choices.
    EXPECT_TRUE(set.read.Hidden(kRdSwap) && set.write.Hidden(kWrConvertion));
    EXPECT_EQ(set.read.Items(kRdPosition, 1).size(), 1440u);
}

// Read_BACnet_Type gives no value when the file or the BACnet_Master_Type element is missing. It
// gives the number when the element parses, and 0 when it does not.
TEST(BACnetMaster, VariantFromParameters) {
    test::TempDir dir;
    EXPECT_FALSE(Read_BACnet_Type(dir.path()));
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen><Other>1</Other></Par_Gen>";
    EXPECT_FALSE(Read_BACnet_Type(dir.path()));
    std::ofstream(dir / "ParGen.xml")
        << "<Par_Gen><BACnet_Master_Type>1</BACnet_Master_Type></Par_Gen>";
    EXPECT_EQ(Read_BACnet_Type(dir.path()), 1);
    std::ofstream(dir / "ParGen.xml")
        << "<Par_Gen><BACnet_Master_Type>x</BACnet_Master_Type></Par_Gen>";
    EXPECT_EQ(Read_BACnet_Type(dir.path()), 0);
}

// Attributes absent from a row load with defaults: Enable "Y", Enable_Destination "N", Timer "N"
// and an empty Mnemonic.
TEST(BACnetMaster, FileRoundTripAndDefaults) {
    test::TempDir dir;
    const auto file = dir / std::string(kMasterFile);
    std::ofstream(file)
        << "<BACnet_Master_Access><BACnet_Read><row IP_Address_Slave_ID=\"1.2.3.4\" "
           "Object_Type=\"Analog Input\"/></BACnet_Read><BACnet_Write><row "
           "IP_Address_Slave_ID=\"1.2.3.4\"/></BACnet_Write></BACnet_Master_Access>";
    BACnetAccessRules set;
    Load_Rules(set, file);
    EXPECT_EQ(set.read.Cell(kRdEnable, 1), "Y");
    EXPECT_EQ(set.read.Cell(kRdEnDest, 1), "N");
    EXPECT_EQ(set.write.Cell(kWrTimer, 1), "N");
    EXPECT_EQ(set.write.Cell(kWrMnemonic, 1), "");
    set.read.Set_Cell(kRdSwap, 1, "Y");  // never stored
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = Rules_Document(set);
    EXPECT_EQ(doc.find("<BACnet_Master_Access>"), 0u);
    EXPECT_NE(doc.find("<!--SW_VERSION = 1.004-->"), std::string::npos);
    // Read rows are saved with every attribute in a fixed order, empty ones included, and Swap is
    // never written.
    EXPECT_NE(doc.find("<row Enable=\"Y\" IP_Address_Slave_ID=\"1.2.3.4\" Object_Type=\"Analog "
                       "Input\" Instance=\"\" Property=\"\" NumByte=\"\" Enable_Destination=\"N\" "
                       "Destination_Network=\"\" Destination_Length=\"\" Destination_Address=\"\" "
                       "PollTime=\"\" MaxError=\"\" Position=\"\" StartBit=\"\" Mnemonic=\"\" />"),
              std::string::npos)
        << doc;
    EXPECT_EQ(doc.find("Swap"), std::string::npos);
    // Reloading and saving again gives the same document, and Swap comes back empty although it
    // was "Y" before the save.
    BACnetAccessRules again;
    Load_Rules(again, file);
    EXPECT_EQ(Rules_Document(again), doc);
    EXPECT_EQ(again.read.Cell(kRdSwap, 1), "");
}

// One EDE entry whose name is built from its instance. It is marked for import and reading, and
// for writing only when commandable.
core::readers::TBACnet_Var var(int type, int instance, bool commandable) {
    core::readers::TBACnet_Var v;
    v.object_type = type;
    v.object_instance = instance;
    v.object_name = "obj" + std::to_string(instance);
    v.description = "desc";
    v.commandable = commandable;
    v.import = v.read = true;
    v.write = commandable;
    return v;
}

// Fifteen commandable objects give fifteen rules in each grid. Expected cells come from
// Find_EDE_Object_Type for the same type, and positions start at 0 and grow by each type's nbyte,
// the same in both grids.
TEST(BACnetMaster, ImportMappingPerObjectType) {
    const int types[] = {0, 1, 2, 3, 4, 5, 13, 14, 19, 21, 22, 23, 45, 46, 48};
    BACnetAccessRules set;
    std::vector<core::readers::TBACnet_Var> vars;
    for (int type : types) {
        vars.push_back(var(type, type, true));
    }
    const auto result = Import_EDE(set, vars, "10.0.0.1");
    EXPECT_EQ(result.read_added, 15);
    EXPECT_EQ(result.write_added, 15);
    int position = 0;
    for (std::size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i]);
        const int row = static_cast<int>(i) + 1;
        const auto* type = core::readers::Find_EDE_Object_Type(types[i]);
        EXPECT_EQ(set.read.Cell(kRdObjectType, row), type->object_type);
        EXPECT_EQ(set.read.Cell(kRdNByte, row), std::to_string(type->nbyte));
        EXPECT_EQ(set.read.Cell(kRdPosition, row), std::to_string(position));
        EXPECT_EQ(set.write.Cell(kWrDataType, row), type->data_type);
        EXPECT_EQ(set.write.Cell(kWrPosition, row), std::to_string(position));
        position += type->nbyte;
    }
    // Row 1 shows the values an import fills in: the given key, Present Value as property, poll
    // time 1000, a Mnemonic of name and description joined by " - ", priority 0 and timer off.
    EXPECT_EQ(set.read.Cell(kRdKey, 1), "10.0.0.1");
    EXPECT_EQ(set.read.Cell(kRdProperty, 1), "Present Value (85)");
    EXPECT_EQ(set.read.Cell(kRdPollTime, 1), "1000");
    EXPECT_EQ(set.read.Cell(kRdMnemonic, 1), "obj0 - desc");
    EXPECT_EQ(set.write.Cell(kWrPriority, 1), "0");
    EXPECT_EQ(set.write.Cell(kWrTimer, 1), "N");
    // The imported rules pass the window's check, except the read-only types written.
    EXPECT_EQ(Controllo_dati(set, texts())->text, 1349);
}

// Import appends after the last rule. With one read rule at position 10 with NByte 4, the three
// imported objects land in rows 2 to 4 at 14, 18 and 22. The entry with import off is skipped, and
// non-commandable objects add nothing to the write grid.
TEST(BACnetMaster, ImportAppendsAfterLastRuleAndRefusesOverflow) {
    BACnetAccessRules set;
    read_rule(set, 1, good_read());
    set.read.Set_Cell(kRdPosition, 1, "10");
    std::vector<core::readers::TBACnet_Var> vars = {var(0, 1, false), var(1, 2, false),
                                                    var(2, 3, false)};
    vars.push_back(var(3, 4, false));
    vars.back().import = false;
    const auto result = Import_EDE(set, vars, "10.0.0.1");
    EXPECT_EQ(result.read_added, 3);
    EXPECT_EQ(result.write_added, 0);
    EXPECT_EQ(set.read.Cell(kRdPosition, 2), "14");
    EXPECT_EQ(set.read.Cell(kRdPosition, 3), "18");
    EXPECT_EQ(set.read.Cell(kRdPosition, 4), "22");
    EXPECT_EQ(set.read.Rule_Count(), 4);
    // A grid without room for every new rule is left as it was.
    BACnetAccessRules full;
    // Fills rows 1 to kRows-2 with keys, leaving too few free rows for the three entries to
    // import.
    for (int r = 1; r < kRows - 1; ++r) {
        full.read.Set_Cell(kRdKey, r, "1.1.1.1");
    }
    // Copy kept to show that a refused import changes nothing.
    const BACnetAccessRules before = full;
    const auto refused = Import_EDE(full, vars, "1.1.1.1");
    EXPECT_TRUE(refused.overflow);
    EXPECT_EQ(full.read, before.read);
}

// IP keys need four dotted parts, MS/TP keys are accepted up to 254, and any other variant accepts
// any text.
TEST(BACnetMaster, DeviceKeyOfImportWindow) {
    EXPECT_TRUE(Valid_Device_Key(kBACnetIP, "192.168.1.2"));
    EXPECT_FALSE(Valid_Device_Key(kBACnetIP, "192.168.1"));
    EXPECT_TRUE(Valid_Device_Key(kBACnetMSTP, "254"));
    EXPECT_FALSE(Valid_Device_Key(kBACnetMSTP, "255"));
    EXPECT_TRUE(Valid_Device_Key(5, "anything"));
}

TEST(BACnetMaster, PropertyBytes) {
    // Property names match ignoring letter case, and the second argument changes the count for the
    // same property: 8 with 9 and 1 with 6. Data_Type_Max_Bytes trims spaces and ignores case,
    // giving 120 for bit string and 255 for names it does not know.
    EXPECT_EQ(Property_Bytes("present value (85)", 9), 8);
    EXPECT_EQ(Property_Bytes("Present Value (85)", 6), 1);
    EXPECT_EQ(Property_Bytes("PreScale (185)", 1), 5);
    EXPECT_EQ(Data_Type_Max_Bytes(" bit string "), 120);
    EXPECT_EQ(Data_Type_Max_Bytes("whatever"), 255);
}

// The read grid's NByte hint: the bytes of a pair the check accepts, nothing where the rule
// fixes none.
TEST(BACnetMaster, ExpectedNByteHint) {
    // Type and property match ignoring case and surrounding spaces. -1 means the pair fixes no
    // byte count, as for unknown properties, mismatched pairs and an empty pair.
    const struct {
        const char* type;
        const char* property;
        int bytes;
    } cases[] = {
        {"Binary Input", "Polarity (84)", 1},
        {" analog input ", "present value (85)", 4},
        {"Large Analog Value", "Present Value (85)", 8},
        {"Accumulator", "PreScale (185)", 5},
        {"200", "Object Type (79)", 2},
        {"Analog Input", "Polarity (84)", -1},
        {"Analog Value", "Present Value (85)", -1},
        {"Analog Input", "600", -1},
        {"Analog Input", "Colour (1)", -1},
        {"", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.property);
        EXPECT_EQ(Expected_NByte(c.type, c.property), c.bytes);
    }
    const auto t = texts();
    // NByte_Hint reads the type and property from the given row and puts its text before the
    // count; a row without them gives "".
    BACnetAccessRules set;
    set.read.Set_Cell(kRdObjectType, 1, "Accumulator");
    set.read.Set_Cell(kRdProperty, 1, "Scale (187)");
    EXPECT_EQ(NByte_Hint(set.read, 1, t), "Expected NByte for this Object Type and Property: 1");
    EXPECT_EQ(NByte_Hint(set.read, 2, t), "");
}

}  // namespace
