/*
 * Exercises the BACnet slave rule set. Each test fills the read and write grids of a
 * BACnetSlaveRules, mostly through the object helper, then runs Controllo_dati and compares the
 * first failure's message, text index, grid, row and column with strings built from a TextTable
 * filled with its built-in texts. Because the expected strings index the same table the checks
 * use, they stay in step with it. Further tests cover the object limit summed over both grids,
 * uniqueness of cut object names, the write-type length lookup and the description limit read from
 * ParGen.xml. They also cover the save/load round trip, the report of missing attributes, and the
 * engineering-unit lookups with their categories.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "rules/bacnet_slave.h"
#include "rules/eng_units.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::bacnet_slave;

// Each test builds its own table, and the expected messages below look up texts in it by the same
// numbers the checks use.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Writes one object into a row with the given type, position, length and bit. Eng_Unit is fixed at
// "95", which the unit test at the end shows is "no-units", so unit checks never trip here.
void object(RuleTable& t, int row, std::string type, std::string position, std::string length,
            std::string bit = "") {
    t.Set_Cell(kDataType, row, std::move(type));
    t.Set_Cell(kEngUnit, row, "95");
    t.Set_Cell(kPosition, row, std::move(position));
    t.Set_Cell(kLength, row, std::move(length));
    t.Set_Cell(kBit, row, std::move(bit));
}

// One per-object case: which grid gets the object (write or read), its four cells, the expected
// text index and any text the message carries after it.
struct Case {
    const char* name;
    bool write;
    std::string type, position, length, bit;
    int text;  // 0: passes
    // Appended after the case's text in the expected message, as the "1499" bound that follows the
    // position texts.
    std::string tail = "";
};

TEST(BACnetSlave, ChecksPerObject) {
    const auto t = texts();
    // Pairs of cases sit on each side of a bound. A Large Analog Value of length 8 at 1492 ends at
    // 1492+8-1 = 1499 and passes; at 1493 it would end at 1500 and fails. A Binary Input at 1499
    // with a bit passes, while one without a bit fails.
    const Case cases[] = {
        {"LAV ends at 1499", false, "Large Analog Value", "1492", "8", "", 0},
        {"LAV beyond", false, "Large Analog Value", "1493", "8", "", 1546},
        {"binary input without bit", false, "Binary Input", "0", "", "", 1545},
        {"binary input at 1499", false, "Binary Input", "1499", "", "3", 0},
        {"access door read", false, "Access Door", "0", "2", "", 1543},
        {"access door write", true, "Access Door", "0", "2", "", 1556},
        {"integer value read unchecked", false, "Integer Value", "0", "20", "", 0},
        {"integer value write", true, "Integer Value", "0", "20", "", 1553},
        {"position", false, "Analog Input", "1500", "4", "", 1534, "1499"},
        {"position write", true, "Analog Out", "x", "4", "", 1548, "1499"},
        {"life safety", false, "Life Safety Point", "0", "3", "", 1541},
        {"blank length", true, "Analog Out", "0", "", "", 1549},
        {"binary out bit", true, "Binary Out", "0", "", "", 1557},
    };
    // Each case starts from a fresh rule set holding only its object in row 1, so nothing but that
    // row can fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BACnetSlaveRules set;
        object(c.write ? set.write : set.read, 1, c.type, c.position, c.length, c.bit);
        const auto failure = Controllo_dati(set, t);
        if (c.text == 0) {
            // The streamed message is only evaluated when the expectation fails, that is when the
            // optional holds a failure.
            EXPECT_FALSE(failure) << failure->message;
            continue;
        }
        ASSERT_TRUE(failure);
        // Expected message: the row prefix text, the row number "1", the case's text and its tail,
        // joined with nothing between them.
        EXPECT_EQ(failure->message, t[1532] + "1" + t[c.text] + c.tail);
    }
    // A unit number of 65536 gives its own text, and that failure is the one reported even though
    // position and length are left blank.
    BACnetSlaveRules set;
    set.read.Set_Cell(kDataType, 1, "Analog Input");
    set.read.Set_Cell(kEngUnit, 1, "65536");
    EXPECT_EQ(Controllo_dati(set, t)->text, 1533);
}

// The object limit counts the rules of both grids together. 1200+900 = 2100 fails and quotes 2000.
// After Reset(true), 600+500 = 1100 fails and quotes 1000, while 600+400 = 1000 passes.
TEST(BACnetSlave, ObjectLimit) {
    const auto t = texts();
    // Writes rows from 1 upward, each a passing Analog Value at position 0 of length 4, so only
    // the count of rules can fail.
    const auto fill = [](BACnetSlaveRules& set, int reads, int writes) {
        for (int r = 1; r <= reads; ++r) {
            object(set.read, r, "Analog Value", "0", "4");
        }
        for (int r = 1; r <= writes; ++r) {
            object(set.write, r, "Analog Value", "0", "4");
        }
    };
    BACnetSlaveRules set;
    fill(set, 1200, 900);
    auto failure = Controllo_dati(set, t);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, t[1559] + "2000");
    // Reset(true) empties both grids and lowers the limit; the read grid then has 1001 rows. The
    // last case only passes if the earlier write rows are gone.
    set.Reset(true);
    EXPECT_EQ(set.read.Rows(), 1001);
    fill(set, 600, 500);
    EXPECT_EQ(Controllo_dati(set, t)->message, t[1559] + "1000");
    set.Reset(true);
    fill(set, 600, 400);
    EXPECT_FALSE(Controllo_dati(set, t));
}

// Object names are the Mnemonics cut to 16 characters (32 with the description limit on); two
// objects of the device may not share one, in either list. Empty Mnemonics are not compared.
TEST(BACnetSlave, ObjectNamesAreUniqueAfterTheCut) {
    const auto t = texts();
    BACnetSlaveRules set;
    // Both grids hold two valid objects, and names are compared across the two lists as well as
    // within each.
    object(set.read, 1, "Analog Value", "0", "4");
    object(set.read, 2, "Analog Value", "4", "4");
    object(set.write, 1, "Analog Value", "0", "4");
    object(set.write, 2, "Analog Value", "4", "4");
    // These names differ before the 16th character, so they pass.
    set.read.Set_Cell(kMnemonic, 1, "boilerTemp1");
    set.read.Set_Cell(kMnemonic, 2, "boilerTemp2");
    EXPECT_FALSE(Controllo_dati(set, t));
    // The read and write names now share their first 16 characters. Read row 2 is emptied and
    // empty names are skipped, so the clash is reported at write row 2 against read row 1.
    set.read.Set_Cell(kMnemonic, 1, "boiler_temperature_in");
    set.read.Set_Cell(kMnemonic, 2, "");
    set.write.Set_Cell(kMnemonic, 2, "boiler_temperature_set");
    auto failure = Controllo_dati(set, t);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "Error row 2!! [BACnet in Write] The object name \"boiler_temperatu\" (the Mnemonic "
              "cut to 16 characters) is also that of [BACnet in Read] row 1: the objects of a "
              "device need different names");
    // Grid 1 is the write grid, matching "[BACnet in Write]" in the message; the column points at
    // the Mnemonic cell.
    EXPECT_EQ(failure->grid, 1);
    EXPECT_EQ(failure->row, 2);
    EXPECT_EQ(failure->column, kMnemonic);

    // 32 characters keep the two apart.
    set.Desc_Lenght = true;
    EXPECT_FALSE(Controllo_dati(set, t));
    // Object_Name cuts by characters, not bytes: the leading two-byte sequence counts as one
    // character, so a limit of 2 keeps it and "b" and drops "c".
    EXPECT_EQ(Object_Name("\xC3\xA4"
                          "bc",
                          2),
              "\xC3\xA4"
              "b");
}

// Write_Type_Length gives the fixed length of a write type and "" for Analog Input.
// Read_Desc_Limit is false while the directory has no ParGen.xml, and true once
// BACnet_Desc_Chars_Limit holds 1.
TEST(BACnetSlave, WriteTypeLengthAndFile) {
    EXPECT_EQ(Write_Type_Length("Large Analog Value"), "8");
    EXPECT_EQ(Write_Type_Length("Binary Out"), "1");
    EXPECT_EQ(Write_Type_Length("Analog Input"), "");
    test::TempDir dir;
    EXPECT_FALSE(Read_Desc_Limit(dir.path()));
    std::ofstream(dir / "ParGen.xml")
        << "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>";
    EXPECT_TRUE(Read_Desc_Limit(dir.path()));
    BACnetSlaveRules set;
    object(set.read, 1, "Analog Input", "0", "4");
    object(set.write, 1, "Binary Out", "3", "1", "2");
    const auto file = dir / std::string(kSlaveFile);
    // The test takes an empty string from Save_Rules to mean the file was written.
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = Rules_Document(set);
    // The document starts with the root element and carries the version comment. Each row's
    // attributes come in a fixed order, with Swap and Mnemonic written even when empty.
    EXPECT_EQ(doc.find("<BACnet_to_Modbus>"), 0u);
    EXPECT_NE(doc.find("<!--SW_VERSION = 1.000-->"), std::string::npos);
    EXPECT_NE(doc.find("<row Data_Type=\"Binary Out\" Eng_Unit=\"95\" "
                       "Position=\"3\" Bit=\"2\" Length=\"1\" Swap=\"\" Mnemonic=\"\" />"),
              std::string::npos)
        << doc;
    // Loading the saved file into a fresh set must give back both grids cell for cell.
    BACnetSlaveRules again;
    Load_Rules(again, file);
    EXPECT_EQ(again.read, set.read);
    EXPECT_EQ(again.write, set.write);
}

// Every attribute but Swap must be in each row: a row without one still loads, and the load
// names the section, the row and the attribute; nothing else of the file is lost.
TEST(BACnetSlave, MissingMandatoryAttributesAreReported) {
    test::TempDir dir;
    const auto file = dir / std::string(kSlaveFile);
    // Read row 1 lacks only Swap, read row 2 lacks Eng_Unit and Mnemonic, and the write row lacks
    // Data_Type. That gives three missing entries, because Swap is not mandatory.
    std::ofstream(file) << "<BACnet_to_Modbus><BACnet_in_Read>"
                           "<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" "
                           "Bit=\"\" Length=\"4\" Mnemonic=\"a\"/>"
                           "<row Data_Type=\"Analog Value\" Position=\"4\" Bit=\"\" "
                           "Length=\"4\"/>"
                           "</BACnet_in_Read><BACnet_in_Write>"
                           "<row Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"1\" "
                           "Swap=\"Y\" Mnemonic=\"w\"/>"
                           "</BACnet_in_Write></BACnet_to_Modbus>";
    BACnetSlaveRules set;
    const auto report = Load_Rules(set, file);
    ASSERT_EQ(report.missing_attributes.size(), 3u);
    // An absent Swap loads as "N", and a present one keeps its value.
    EXPECT_EQ(set.read.Cell(kSwap, 1), "N");
    EXPECT_EQ(set.read.Cell(kPosition, 2), "4");
    // The missing Eng_Unit leaves an empty cell while the rest of the row still loads.
    EXPECT_EQ(set.read.Cell(kEngUnit, 2), "");
    EXPECT_EQ(set.write.Cell(kSwap, 1), "Y");
    EXPECT_EQ(set.write.Cell(kMnemonic, 1), "w");
    const auto t = texts();
    // Entries are listed in the order the file holds them, each as section, row and attribute,
    // joined by "; ".
    EXPECT_EQ(Missing_Attributes_Message(t, file, report),
              "Warning!! The file BACnet_Slave_SetAccess.xml lacks values that every row must "
              "hold; their cells were left empty: BACnet_in_Read row 2: Eng_Unit; "
              "BACnet_in_Read row 2: Mnemonic; BACnet_in_Write row 1: Data_Type");

    // A column missing from a whole file written by hand: the first ten places are named.
    std::string rows;
    // Twelve rows each lack Mnemonic. The message names only the first ten, so row 10 is followed
    // by "; ..." and row 11 never appears, yet all twelve rules load.
    for (int i = 0; i < 12; ++i) {
        rows += "<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"" +
                std::to_string(4 * i) + "\" Bit=\"\" Length=\"4\"/>";
    }
    std::ofstream(file) << "<BACnet_to_Modbus><BACnet_in_Read>" << rows
                        << "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>";
    BACnetSlaveRules many;
    const auto message = Missing_Attributes_Message(t, file, Load_Rules(many, file));
    EXPECT_NE(message.find("BACnet_in_Read row 10: Mnemonic; ..."), std::string::npos) << message;
    EXPECT_EQ(message.find("row 11"), std::string::npos) << message;
    EXPECT_EQ(many.read.Rule_Count(), 12);
}

// Desc_Unit maps a number to a unit name and gives "unknown" for 237 and -1. Unit_Number inverts
// it for every number below kUnitCount and gives -1 for "unknown".
TEST(EngUnits, LookupsBothWaysAndCategories) {
    using namespace core::rules::eng_units;
    EXPECT_EQ(Desc_Unit(0), "square-meters");
    EXPECT_EQ(Desc_Unit(62), "degrees-Celsius");
    EXPECT_EQ(Desc_Unit(95), "no-units");
    EXPECT_EQ(Desc_Unit(103), "radiants");
    EXPECT_EQ(Desc_Unit(166), "meters-per-second-per-second");
    EXPECT_EQ(Desc_Unit(207), "per-mille");
    EXPECT_EQ(Desc_Unit(236), "minutes-per-degree-kelvin");
    EXPECT_EQ(Desc_Unit(237), "unknown");
    EXPECT_EQ(Desc_Unit(-1), "unknown");
    for (int n = 0; n < kUnitCount; ++n) {
        EXPECT_EQ(Unit_Number(Desc_Unit(n)), n);
    }
    EXPECT_EQ(Unit_Number("unknown"), -1);
    // There are 23 categories: the first is "Acceleration" holding only unit 166, and the last is
    // "Other" with 59 units.
    const auto cats = Categories();
    ASSERT_EQ(cats.size(), 23u);
    EXPECT_EQ(cats[0].name, "Acceleration");
    EXPECT_EQ(cats[0].units, std::vector<int>{166});
    EXPECT_EQ(cats[22].name, "Other");
    EXPECT_EQ(cats[22].units.size(), 59u);
    EXPECT_EQ(Desc_Unit(cats[22].units.front()), "degrees-angular");
    // Every unit must sit in exactly one category. seen counts occurrences, at() throws on a
    // number outside 0..kUnitCount-1, and all kUnitCount counts must equal 1.
    std::vector<int> seen(kUnitCount, 0);
    for (const auto& c : cats) {
        for (int u : c.units) {
            ++seen.at(static_cast<std::size_t>(u));
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kUnitCount);
}

}  // namespace
