/*
 * Tests the EDE export, which turns a project's ParGen.xml and BACnet_Slave_SetAccess.xml into a
 * semicolon-separated object list. Generate_Ede reads both files, gets the target path from the
 * first GenQuestions callback and the overwrite answer from the second, then reports a GenResult
 * whose status and message the tests check. Its parts Ede_Object_Type, Ede_Objects, Ede_Field,
 * Ede_Lines and Ede_File_Name are also tested alone. Expected files come from the raw strings
 * below, converted to CRLF line ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generators/ede.h"
#include "support/crlf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::generators::GenResult;
using core::generators::Stamp;

// Forty characters, so the keyname can be seen keeping the whole mnemonic while the object name is
// cut to 32 or 16.
const std::string kMnemonic40 = "Boiler_room_supply_temperature_sensor_01";

// The project name line ends with the project folder name, and the timestamp line is the Stamp
// passed in, written as hour:minute:second then day/month/year.
constexpr std::string_view kHeader = R"ede(
PROJECT_NAME; Tolvex--Plant;;;;;;
VERSION_OF_REFERENCEFILE;1.0;;;;;;
TIMESTAMP_OF_LAST_CHANGE;14:05:09 16/07/2024;;;;;;
AUTHOR_OF_LAST_CHANGE;Tolvex;;;;;;
VERSION_OF_LAYOUT;2;;;;;;
# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;
# keyname;device obj.-instance;object-name;object-type;object-instance;description;unit-code;
)ede";

// Rules of the Plant project below with the device instance 1234 and 32-character names.
constexpr std::string_view kRows = R"ede(
1234_AI_one_0;1234;AI_one;0;0;AI_one;62;
1234_Boiler_room_supply_temperature_sensor_01_0;1234;Boiler_room_supply_temperature_s;2;0;Boiler_room_supply_temperature_s;64;
1234_Status_0;1234;Status;3;0;Status;;
1234_Pump_1;1234;Pump;3;1;Pump;;
1234_AO_0;1234;AO;1;0;AO;98;
1234_Anything_else_1;1234;Anything_else;0;1;Anything_else;95;
1234_Speed_0;1234;Speed;48;0;Speed;;
1234_Door_0;1234;Door;30;0;Door;;
)ede";

// Data_Type texts vary in case and stray spaces yet map to the numbers in kRows: " binary input"
// gives 3 like "Binary Input", so Pump takes instance 1 after Status; unknown "Thermostat" falls
// to type 0 and takes instance 1 after AI_one. Read rows come out before write rows.
constexpr std::string_view kRuleFile =
    "<BACnet_to_Modbus><BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Mnemonic=\"AI_one\"/>"
    "<row Data_Type=\"ANALOG VALUE\" Eng_Unit=\"64\" "
    "Mnemonic=\"Boiler_room_supply_temperature_sensor_01\"/>"
    "<row Data_Type=\"Binary Input\" Mnemonic=\"Status\"/>"
    "<row Data_Type=\" binary input\" Mnemonic=\"Pump\"/>"
    "</BACnet_in_Read><BACnet_in_Write>"
    "<row Data_Type=\"analog out \" Eng_Unit=\"98\" Mnemonic=\"AO\"/>"
    "<row Data_Type=\"Thermostat\" Eng_Unit=\"95\" Mnemonic=\"Anything_else\"/>"
    "<row Data_Type=\"Positive Integer Value\" Mnemonic=\"Speed\"/>"
    "<row Data_Type=\"ACCESS DOOR\" Mnemonic=\"Door\"/>"
    "</BACnet_in_Write></BACnet_to_Modbus>";

// Drops the newline that opens each raw string; the empty check is needed because substr(1) on an
// empty view throws std::out_of_range, and text("") is the header-only file.
std::string text(std::string_view rows) {
    return test::Crlf(std::string(kHeader.substr(1)) +
                      std::string(rows.substr(rows.empty() ? 0 : 1)));
}

// Only the built-in texts, so refusal messages compare against the built-in wording.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

struct Export {
    fs::path file;
    GenResult result;
};

// The chooser always returns chosen, and the overwrite callback is nullptr, so no overwrite
// question is asked.
Export run(const fs::path& project, const std::string& chosen, const Stamp& at) {
    const auto r =
        core::generators::Generate_Ede(project, texts(), {[&] { return chosen; }, nullptr}, at);
    return {r.file, r};
}

TEST(Ede, ObjectTypesAndInstanceCounters) {
    struct Case {
        std::string data_type;
        int type;
    };
    // Matching ignores case and outer spaces but needs the exact words: two inner spaces, "Binary
    // Output" instead of "BINARY OUT", and the empty text all give 0.
    const Case cases[] = {
        {"ANALOG INPUT", 0},
        {"analog out ", 1},
        {"Analog Value", 2},
        {"BINARY INPUT", 3},
        {"BINARY OUT", 4},
        {"BINARY VALUE", 5},
        {"MULTI STATE INPUT", 13},
        {"MULTI STATE OUTPUT", 14},
        {"MULTI STATE VALUE", 19},
        {"LIFE SAFETY POINT", 21},
        {"LIFE SAFETY ZONE", 22},
        {"ACCUMULATOR", 23},
        {"ACCESS DOOR", 30},
        {"CHARACTERSTRING VALUE", 40},
        {"DATETIME VALUE", 44},
        {"INTEGER VALUE", 45},
        {"LARGE ANALOG VALUE", 46},
        {"POSITIVE INTEGER VALUE", 48},
        {"", 0},
        {"ANALOG  INPUT", 0},
        {"Binary Output", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::generators::Ede_Object_Type(c.data_type), c.type) << c.data_type;
    }
    // Instances count per object type in row order: the analog inputs take 0 and 1, the binary
    // value starts its own count at 0, and "other" maps to type 0, so it shares the analog input
    // counter and takes 2; the keyname joins device, mnemonic and instance as "7_d_2".
    const auto objects = core::generators::Ede_Objects({"7", false}, {{"ANALOG INPUT", "", "a"},
                                                                      {"ANALOG INPUT", "", "b"},
                                                                      {"BINARY VALUE", "", "c"},
                                                                      {"other", "", "d"}});
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].ObjectInstance, "0");
    EXPECT_EQ(objects[1].ObjectInstance, "1");
    EXPECT_EQ(objects[2].ObjectInstance, "0");
    EXPECT_EQ(objects[3].ObjectType, "0");
    EXPECT_EQ(objects[3].ObjectInstance, "2");
    EXPECT_EQ(objects[3].Keyname, "7_d_2");

    // Names are cut after 16 characters, not inside a character.
    const auto cut = core::generators::Ede_Objects(
        {"", false}, {{"", "", "Temp\xC3\xA9rature_\xC3\xA9t\xC3\xA9_hall_A"}});
    // The expected value has more than 16 bytes but 16 characters, each escaped pair counting as
    // one.
    EXPECT_EQ(cut[0].ObjectName, "Temp\xC3\xA9rature_\xC3\xA9t\xC3\xA9_");
}

TEST(Ede, WholeFileAndASecondExportNumbersAgain) {
    test::TempDir dir;
    const auto project = dir / "Plant";
    fs::create_directories(project);
    // BACnet_Type 0 takes BACnet_DEV_IDE (1234) as device instance; a Desc_Chars_Limit of 1 allows
    // 32-character names.
    test::Write_File(project / "ParGen.xml",
                     "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>"
                     "<BACnet_Ser_DEV_IDE>99</BACnet_Ser_DEV_IDE>"
                     "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>");
    test::Write_File(project / "BACnet_Slave_SetAccess.xml", kRuleFile);
    const Stamp at{2024, 7, 16, 14, 5, 9};

    auto e = run(project, (dir / "plant").string(), at);
    ASSERT_EQ(e.result.status, GenResult::Status::Written) << e.result.message;
    EXPECT_EQ(e.file, dir / "plant.csv");
    EXPECT_EQ(test::Read_File(dir / "plant.csv"), text(kRows));

    // A second export in the same run numbers from 0 again.
    e = run(project, (dir / "again.CSV").string(), at);
    EXPECT_EQ(e.file, dir / "again.CSV");
    EXPECT_EQ(test::Read_File(dir / "again.CSV"), test::Read_File(dir / "plant.csv"));
}

TEST(Ede, ParametersAreReadFromEachProjectAlone) {
    test::TempDir dir;
    const auto first = dir / "Plant";
    const auto second = dir / "Other";
    fs::create_directories(first);
    fs::create_directories(second);
    // BACnet_Type 1 takes BACnet_Ser_DEV_IDE (99) as device instance instead.
    test::Write_File(first / "ParGen.xml",
                     "<Par_Gen><BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>"
                     "<BACnet_Ser_DEV_IDE>99</BACnet_Ser_DEV_IDE>"
                     "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>");
    const std::string rule =
        "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"ANALOG INPUT\" Eng_Unit=\"62\" "
        "Mnemonic=\"" +
        kMnemonic40 + "\"/></BACnet_in_Read></BACnet_to_Modbus>";
    test::Write_File(first / "BACnet_Slave_SetAccess.xml", rule);
    test::Write_File(second / "BACnet_Slave_SetAccess.xml", rule);
    // No BACnet_Type and no limit element: instance 7 from BACnet_DEV_IDE and a 16-character cut,
    // so nothing read for the first project carries over.
    test::Write_File(second / "ParGen.xml",
                     "<Par_Gen><BACnet_DEV_IDE>7</BACnet_DEV_IDE></Par_Gen>");
    const Stamp at{2024, 7, 16, 14, 5, 9};

    // MS/TP: the serial device instance; 32-character names, the keyname keeps all 40.
    run(first, (dir / "a.csv").string(), at);
    const auto a = test::Read_File(dir / "a.csv");
    // Surrounding "\r\n" pins the whole row: full-mnemonic keyname, device, cut name, type 0,
    // instance 0, cut description, unit 62.
    EXPECT_NE(a.find("\r\n99_" + kMnemonic40 + "_0;99;" + kMnemonic40.substr(0, 32) + ";0;0;" +
                     kMnemonic40.substr(0, 32) + ";62;\r\n"),
              std::string::npos)
        << a;

    // No limit element: names are cut to 16, whatever the export before.
    run(second, (dir / "b.csv").string(), at);
    const auto b = test::Read_File(dir / "b.csv");
    EXPECT_NE(b.find("\r\n7_" + kMnemonic40 + "_0;7;" + kMnemonic40.substr(0, 16) + ";0;0;" +
                     kMnemonic40.substr(0, 16) + ";62;\r\n"),
              std::string::npos)
        << b;
    EXPECT_TRUE(b.starts_with("PROJECT_NAME; Tolvex--Other;;;;;;\r\n"));
}

// A ";" or a double quote inside a field would shift every later column: such a field is quoted
// as CSV quotes it.
TEST(Ede, FieldsHoldingSeparatorsOrQuotesAreQuoted) {
    using core::generators::Ede_Field;
    EXPECT_EQ(Ede_Field("plain"), "plain");
    EXPECT_EQ(Ede_Field("a;b"), "\"a;b\"");
    EXPECT_EQ(Ede_Field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(Ede_Field(""), "");
    // Arguments are project name, Stamp and object rows; every field goes through Ede_Field and
    // each line ends with ";".
    const auto lines =
        core::generators::Ede_Lines("P;1", {}, {{"1_a;b_0", "1", "a;b", "0", "0", "a;b", "62"}});
    EXPECT_EQ(lines.front(), "PROJECT_NAME; \"Tolvex--P;1\";;;;;;");
    EXPECT_EQ(lines.back(), "\"1_a;b_0\";1;\"a;b\";0;0;\"a;b\";62;");
}

// Mandatory columns may not stay empty, and the cut may not give two objects of the device one
// name: the export refuses, naming the file and the rows.
TEST(Ede, ObjectsAnEdeFileCannotNameAreRefused) {
    struct Case {
        std::string pargen, read, write, error;
    };
    // No BACnet_Type, so instance 5 comes from BACnet_DEV_IDE and the 16-character cut applies.
    const std::string dev = "<Par_Gen><BACnet_DEV_IDE>5</BACnet_DEV_IDE></Par_Gen>";
    const auto row = [](const std::string& mnemonic) {
        return "<row Data_Type=\"Analog Value\" Eng_Unit=\"95\" Mnemonic=\"" + mnemonic + "\"/>";
    };
    // A one-space Mnemonic counts as empty, reported as read row 2 with rows counted from 1; no
    // ParGen.xml leaves the instance empty; BACnet_Type 1 needs the serial instance; two Mnemonics
    // equal in 16 characters collide across the lists, while the 32-character limit keeps them
    // apart and the export succeeds with an empty message.
    const Case cases[] = {
        {dev, row("a") + row(" "), "",
         "BACnet_Slave_SetAccess.xml: BACnet_in_Read row 2: the Mnemonic is empty, but every "
         "object of an EDE file needs a name"},
        {"", row("a"), "",
         "ParGen.xml: the device instance (BACnet_DEV_IDE) is empty, but every object of an EDE "
         "file needs it"},
        {"<Par_Gen><BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>5</BACnet_DEV_IDE></Par_Gen>",
         row("a"), "",
         "ParGen.xml: the device instance (BACnet_Ser_DEV_IDE) is empty, but every object of an "
         "EDE file needs it"},
        {dev, row("Supply_temperature_A"), row("Supply_temperature_B"),
         "BACnet_Slave_SetAccess.xml: Error row 1!! [BACnet in Write] The object name "
         "\"Supply_temperatu\" (the Mnemonic cut to 16 characters) is also that of [BACnet in "
         "Read] row 1: the objects of a device need different names"},
        {"<Par_Gen><BACnet_DEV_IDE>5</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>1"
         "</BACnet_Desc_Chars_Limit></Par_Gen>",
         row("Supply_temperature_A"), row("Supply_temperature_B"), ""},
    };
    const Stamp at{2024, 7, 16, 14, 5, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        test::TempDir dir;
        const auto project = dir / "Plant";
        fs::create_directories(project);
        if (!c.pargen.empty()) {
            test::Write_File(project / "ParGen.xml", c.pargen);
        }
        test::Write_File(project / "BACnet_Slave_SetAccess.xml",
                         "<BACnet_to_Modbus><BACnet_in_Read>" + c.read +
                             "</BACnet_in_Read><BACnet_in_Write>" + c.write +
                             "</BACnet_in_Write></BACnet_to_Modbus>");
        const auto e = run(project, (dir / "out.csv").string(), at);
        EXPECT_EQ(e.result.status,
                  c.error.empty() ? GenResult::Status::Written : GenResult::Status::Refused);
        EXPECT_EQ(e.result.message, c.error);
        // A refusal writes nothing; only the accepted case creates out.csv.
        EXPECT_EQ(fs::exists(dir / "out.csv"), c.error.empty());
    }
}

TEST(Ede, NoRuleFileHeaderOnlyAndOtherOutcomes) {
    test::TempDir dir;
    const auto project = dir / "Plant";
    fs::create_directories(project);
    const Stamp at{2024, 7, 16, 14, 5, 9};
    // Without either file the export still succeeds with the header alone, as no object needs the
    // device instance; "x.txt" does not end in .csv, so ".csv" is appended.
    auto e = run(project, (dir / "x.txt").string(), at);
    ASSERT_EQ(e.result.status, GenResult::Status::Written);
    EXPECT_EQ(e.file, dir / "x.txt.csv");
    EXPECT_EQ(test::Read_File(e.file), text(""));

    // Overwrite question: No keeps the file.
    const core::generators::GenQuestions keep{[&] { return (dir / "x.txt").string(); },
                                              [](const fs::path&) { return false; }};
    test::Write_File(project / "BACnet_Slave_SetAccess.xml", kRuleFile);
    auto r = core::generators::Generate_Ede(project, texts(), keep, at);
    EXPECT_EQ(r.status, GenResult::Status::Kept);
    EXPECT_EQ(test::Read_File(e.file), text(""));

    // A damaged rule file is refused rather than exported as an empty table.
    test::Write_File(project / "BACnet_Slave_SetAccess.xml", "<BACnet_to_Modbus>");
    // The parser's line and reason follow after a newline, and y.csv is never created.
    e = run(project, (dir / "y").string(), at);
    EXPECT_EQ(e.result.status, GenResult::Status::Refused);
    EXPECT_EQ(e.result.message,
              "Error!!! The file BACnet_Slave_SetAccess.xml cannot be read (it is not a "
              "well-formed XML file): it is "
              "kept as it is and will not be overwritten.\nline 1: Start-end tags mismatch");
    EXPECT_FALSE(fs::exists(dir / "y.csv"));

    // Only a final ".csv", in any case, counts as the ending.
    EXPECT_EQ(core::generators::Ede_File_Name("a.Csv"), "a.Csv");
    EXPECT_EQ(core::generators::Ede_File_Name("a.csv.bak"), "a.csv.bak.csv");
}

}  // namespace
