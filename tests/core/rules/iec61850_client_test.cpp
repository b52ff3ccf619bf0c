/*
 * Checks the IEC 61850 client selection. It covers adding devices from SCL files, the variable,
 * data set and member tables built from their attributes, the byte-range rule, the data check, and
 * saving and loading the selection file with its ICD catalogue. Most tests build a Project, whose
 * temporary folder holds the project folder P and a source file e1.icd, then add the device and
 * fill the tables. They save with Save_Client and read the result back into a fresh
 * ClientSelection with Load_Client. Save_Client returns an empty string when it succeeds.
 * Load_Client returns a report saying whether the file was found or unreadable and which catalogue
 * files are missing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rules/iec61850_client.h"
#include "support/builtin_texts.h"
#include "support/scl_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace core::rules;
using namespace core::rules::iec61850_client;
using core::readers::TIEC_DA;
using core::readers::TIEC_DataSet;
using core::readers::TIEC_Device;
using core::readers::TIEC_LN;

// Fixture for one project: the temporary folder with the SCL fixture copied to e1.icd, the empty
// project folder P, and a selection reset with ','.
struct Project {
    Project() {
        fs::create_directories(dir / "P");
        test::Write_File(dir / "e1.icd", test::kSclFixture);
        sel.Reset(',');
    }
    fs::path project() const { return dir / "P"; }
    // Adds e1.icd as Add IEC Device does once the overwrite question is answered.
    TIEC_Device& add_device(bool overwrite = true) {
        // Add_Catalog_Device returns false when the add succeeds, and the new device is appended,
        // so back() is the one just read.
        EXPECT_FALSE(Add_Catalog_Device(sel, project(), dir / "e1.icd", overwrite));
        return *sel.List_IEC_Dev.back();
    }
    // Walks the first logical device's nodes by index; at() throws if the fixture lacks a node, so
    // the test fails instead of reading out of range.
    static const TIEC_LN& ln(const TIEC_Device& d, std::size_t i) {
        return *d.List_LDevice.at(0)->List_LN.at(i);
    }
    static const TIEC_DA& total_power(const TIEC_Device& d) {  // TotW.mag.f, FLOAT32
        // Second node, first data object, then two attribute levels down to the float value.
        return *ln(d, 1).List_DO.at(0)->List_DA.at(0)->List_DA.at(0);
    }
    static const TIEC_DA& vendor(const TIEC_Device& d) {  // NamPlt.vendor, VisString255
        return *ln(d, 0).List_DO.at(0)->List_DA.at(0);
    }
    static const TIEC_DataSet& data_set(const TIEC_Device& d) {
        return *ln(d, 0).List_DataSet.at(0);
    }
    // Device 0 with two attributes and its data set, every editable cell filled.
    void fill() {
        TIEC_Device& d = add_device();
        Add_Var(sel, 0, total_power(d));
        // Only the string row gets a byte range typed in; the float row's range comes from the
        // byte range rule, which is why the saved file shows StartByte 0 and NumByte 4 for it.
        const int row = Add_Var(sel, 0, vendor(d));
        sel.variables.Set_Cell(kStartByte, row, "3");
        sel.variables.Set_Cell(kNumByte, row, "20");
        // Rows 1 and 2 are the two variables just added; Position gets 10 and 20 so the rows
        // differ.
        for (int r = 1; r <= 2; ++r) {
            sel.variables.Set_Cell(kIPAddress, r, "192.168.1.10");
            sel.variables.Set_Cell(kPort, r, "102");
            sel.variables.Set_Cell(kOnTimer, r, "Y");
            sel.variables.Set_Cell(kTime, r, "1000");
            sel.variables.Set_Cell(kPosition, r, std::to_string(r * 10));
            sel.variables.Set_Cell(kStartBit, r, "0");
            sel.variables.Set_Cell(kReadWrite, r, "Read");
            sel.variables.Set_Cell(kConvertion, r, "None");
            sel.variables.Set_Cell(kMoltFact, r, "None");
            sel.variables.Set_Cell(kMnemonic, r, "v" + std::to_string(r));
        }
        // Data set row 1 is the one just added. Show_Members lists its attributes in the members
        // table, and Store_Members takes the edited member 2 into the selection that the round
        // trip compares.
        Add_DataSet(sel, 0, data_set(d));
        sel.datasets.Set_Cell(kDsIPAddress, 1, "192.168.1.10");
        sel.datasets.Set_Cell(kDsMnemonic, 1, "goose");
        Show_Members(sel, 1);
        sel.members.Set_Cell(kMbPosition, 2, "40");
        sel.members.Set_Cell(kMbMoltFact, 2, "0,1");
        sel.members.Set_Cell(kMbMnemonic, 2, "Hz");
        Store_Members(sel);
    }

    test::TempDir dir;
    ClientSelection sel;
};

TEST(Iec61850Client, SelectionFileRoundTrip) {
    Project p;
    p.fill();
    // The save must also copy the staged source file into ICD_Catalog.
    ASSERT_EQ(Save_Client(p.sel, p.project()), "");
    EXPECT_TRUE(fs::exists(p.project() / "ICD_Catalog" / "e1.icd"));
    const std::string saved = test::Read_File(p.project() / "IEC_61850_Client.xml");
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the root element.
    EXPECT_EQ(saved.rfind("<IEC_68850_Client>", 0), 0U) << saved;
    EXPECT_NE(saved.find("<!--SW_VERSION = 1.000-->"), std::string::npos);
    EXPECT_NE(saved.find(R"(<ICD_File Name="E1" FileName="e1.icd" />)"), std::string::npos);
    EXPECT_NE(saved.find(R"(Reference="E1LD0/MMXU1.TotW.mag.f" StartByte="0" NumByte="4")"),
              std::string::npos);
    EXPECT_NE(
        saved.find(
            R"(<DataSet_Item Index="0" Reference="E1LD0/LLN0.DS1" GooseName="GC1" EnGoose="Y")"),
        std::string::npos);
    // The member's unset Start Bit and Conversion are still written, as empty attributes.
    EXPECT_NE(
        saved.find(
            R"(<DataSet_DA_Item bType="FLOAT32" Reference="E1LD0/MMXU1.Hz.mag.f" Position="40" StartBit="" Convertion="" MoltFact="0,1" Mnemonic="Hz" />)"),
        std::string::npos)
        << saved;

    // A second selection, reset the same way, loads the file; its tables and data set members must
    // equal the ones saved.
    ClientSelection back;
    back.Reset(',');
    const auto report = Load_Client(back, p.project());
    EXPECT_TRUE(report.file_found);
    EXPECT_TRUE(report.missing_files.empty());
    ASSERT_EQ(back.List_IEC_Dev.size(), 1U);
    EXPECT_TRUE(back.variables == p.sel.variables);
    EXPECT_TRUE(back.datasets == p.sel.datasets);
    ASSERT_EQ(back.List_DataSet.size(), 1U);
    EXPECT_EQ(back.List_DataSet[0].List_DAs, p.sel.List_DataSet[0].List_DAs);
    // The members are the loaded model's again, not only their texts.
    EXPECT_EQ(back.List_DataSet[0].Select_DataSet, &Project::data_set(*back.List_IEC_Dev[0]));
    // Comparing pointers proves that loading rebinds each member to the model read from the
    // catalogue file.
    EXPECT_EQ(back.List_DataSet[0].List_DAs[0].Select_DA,
              Project::data_set(*back.List_IEC_Dev[0]).List_DA[0]);
    // The picked cells stay read-only; a string's byte range stays editable.
    EXPECT_TRUE(back.variables.Read_Only(kReference, 2));
    EXPECT_FALSE(back.variables.Read_Only(kStartByte, 2));
    // Writing the loaded selection again must give the saved text byte for byte.
    EXPECT_EQ(Client_Document(back), saved);
}

TEST(Iec61850Client, MemberSettingsFollowTheirAttributeOnly) {
    // Saved settings apply to member i only while it is still the same attribute.
    Project p;
    p.fill();
    ASSERT_EQ(Save_Client(p.sel, p.project()), "");
    std::string text = test::Read_File(p.project() / "IEC_61850_Client.xml");
    const std::string hz = "E1LD0/MMXU1.Hz.mag.f\" Position=\"40\"";
    // Renames only member 2's saved reference and keeps its Position. The loaded member then no
    // longer matches its entry, so it takes the model's reference and drops the saved settings.
    text.replace(text.find(hz), hz.size(), "E1LD0/MMXU1.Other.f\" Position=\"40\"");
    test::Write_File(p.project() / "IEC_61850_Client.xml", text);
    ClientSelection back;
    Load_Client(back, p.project());
    ASSERT_EQ(back.List_DataSet.at(0).List_DAs.size(), 2U);
    EXPECT_EQ(back.List_DataSet[0].List_DAs[1].Reference, "E1LD0/MMXU1.Hz.mag.f");
    EXPECT_EQ(back.List_DataSet[0].List_DAs[1].Position, "");
}

TEST(Iec61850Client, MissingCatalogueFileKeepsDeviceAndRows) {
    Project p;
    p.fill();
    ASSERT_EQ(Save_Client(p.sel, p.project()), "");
    const std::string saved = test::Read_File(p.project() / "IEC_61850_Client.xml");
    // With the catalogue copy gone, the device can only be rebuilt from the selection file. It
    // keeps its name but has no logical devices, the rows stay, and the data set has no model to
    // point at.
    fs::remove(p.project() / "ICD_Catalog" / "e1.icd");

    ClientSelection back;
    const auto report = Load_Client(back, p.project());
    EXPECT_EQ(report.missing_files, std::vector<std::string>{"e1.icd"});
    ASSERT_EQ(back.List_IEC_Dev.size(), 1U);
    EXPECT_EQ(back.List_IEC_Dev[0]->fName, "E1");
    EXPECT_TRUE(back.List_IEC_Dev[0]->List_LDevice.empty());
    EXPECT_EQ(back.variables.Rule_Count(), 2);
    EXPECT_EQ(back.List_DataSet.at(0).Select_DataSet, nullptr);
    // Nothing is lost when the project is saved again without the file.
    EXPECT_EQ(Client_Document(back), saved);
    // The message is built from the built-in texts and names both the catalogue folder and the
    // missing file.
    const std::string message = Missing_Files_Message(test::Builtin_Texts(), report);
    EXPECT_NE(message.find("ICD_Catalog"), std::string::npos);
    EXPECT_NE(message.find("e1.icd"), std::string::npos);
}

TEST(Iec61850Client, CatalogueEntryIsAFileNameInsideTheCatalogue) {
    Project p;
    p.add_device();
    ASSERT_EQ(Save_Client(p.sel, p.project()), "");
    fs::create_directories(p.project() / "elsewhere");
    test::Write_File(p.project() / "elsewhere" / "x.icd", test::kSclFixture);
    // The first entry reaches outside the catalogue through a relative path. Only its file name is
    // kept and looked up inside ICD_Catalog, so it is reported missing as x.icd even though
    // elsewhere holds that file. It still becomes a device, so both entries appear, and the second
    // is read from the catalogue's e1.icd.
    test::Write_File(
        p.project() / "IEC_61850_Client.xml",
        R"(<IEC_68850_Client><List_ICD_Files>)"
        R"(<ICD_File Name="A" FileName="../elsewhere/x.icd"/>)"
        R"(<ICD_File Name="B" FileName="e1.icd"/></List_ICD_Files></IEC_68850_Client>)");
    ClientSelection back;
    const auto report = Load_Client(back, p.project());
    EXPECT_EQ(report.missing_files, std::vector<std::string>{"x.icd"});
    ASSERT_EQ(back.List_IEC_Dev.size(), 2U);
    EXPECT_EQ(back.List_IEC_Dev[1]->fName, "E1");
}

// The catalogue takes an added file, new or replacing, only when the selection is saved: a
// window left without OK leaves the catalogue as the project's file knows it.
TEST(Iec61850Client, CatalogueChangesOnlyWhenSaved) {
    Project p;
    const fs::path copy = p.project() / "ICD_Catalog" / "e1.icd";
    p.add_device();
    // Adding only stages the file: the catalogue copy is not written yet, but In_Catalog already
    // counts it.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(In_Catalog(p.sel, p.project(), p.dir / "e1.icd"));
    ASSERT_EQ(Save_Client(p.sel, p.project()), "");
    EXPECT_EQ(test::Read_File(copy), test::kSclFixture);
    const std::string saved = test::Read_File(p.project() / "IEC_61850_Client.xml");

    // Another device under the same name, the catalogue's file to be replaced.
    std::string other(test::kSclFixture);
    // Replaces the quoted device name, four characters with its quotes, so the same file name now
    // yields a device named E2.
    other.replace(other.find("\"E1\""), 4, "\"E2\"");
    test::Write_File(p.dir / "e1.icd", other);
    ClientSelection sel;
    Load_Client(sel, p.project());
    ASSERT_TRUE(In_Catalog(sel, p.project(), p.dir / "e1.icd"));
    // Answering overwrite with true reads the changed file: the added device is E2, while the one
    // loaded from the project stays E1.
    ASSERT_FALSE(Add_Catalog_Device(sel, p.project(), p.dir / "e1.icd", true));
    EXPECT_EQ(sel.List_IEC_Dev.back()->fName, "E2");
    EXPECT_EQ(sel.List_IEC_Dev.front()->fName, "E1");
    // Kept, the next add reads the file the catalogue is to hold.
    ASSERT_FALSE(Add_Catalog_Device(sel, p.project(), p.dir / "e1.icd", false));
    EXPECT_EQ(sel.List_IEC_Dev.back()->fName, "E2");
    // Neither add touched the catalogue copy or the project file.
    EXPECT_EQ(test::Read_File(copy), test::kSclFixture);
    EXPECT_EQ(test::Read_File(p.project() / "IEC_61850_Client.xml"), saved);

    // Not saved (Cancel): the next load finds the project as it was.
    ClientSelection again;
    EXPECT_TRUE(Load_Client(again, p.project()).missing_files.empty());
    ASSERT_EQ(again.List_IEC_Dev.size(), 1U);
    EXPECT_EQ(again.List_IEC_Dev[0]->fName, "E1");

    // Only saving this selection writes the staged E2 file into the catalogue.
    ASSERT_EQ(Save_Client(sel, p.project()), "");
    EXPECT_EQ(test::Read_File(copy), other);
    // Nothing staged on the way is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator{}),
              1);
}

TEST(Iec61850Client, UnreadableFileLoadsNothingAndSaysSo) {
    Project p;
    // The text breaks off inside an element, so parsing cannot finish.
    test::Write_File(p.project() / "IEC_61850_Client.xml", "<IEC_68850_Client><List");
    ClientSelection back;
    EXPECT_TRUE(Load_Client(back, p.project()).unreadable);
}

TEST(Iec61850Client, ByteRangeRule) {
    struct Case {
        const char* type;
        const char* start;  // after the rule, typed "7" and "9" before
        const char* count;
        bool fixed;
    };
    // Add_Var numbers rows from 1 in order, so row r holds cases[r - 1]. Every row gets 7 and 9
    // typed in. Apply_Byte_Range then sets fixed-width types to start 0 plus their width and makes
    // both cells read-only. String, octet and struct rows keep what was typed and stay editable.
    const Case cases[] = {
        {"FLOAT32", "0", "4", true},   {"int32u", "0", "4", true},
        {"Quality", "0", "4", true},   {"FLOAT64", "0", "8", true},
        {"INT64", "0", "8", true},     {"Boolean", "0", "1", true},
        {"Timestamp", "0", "1", true}, {"Enum", "0", "1", true},
        {"INT8U", "0", "1", true},     {"INT16", "0", "2", true},
        {"INT16U", "0", "2", true},    {"VisString255", "7", "9", false},
        {"Octet64", "7", "9", false},  {"Struct", "7", "9", false},
    };
    ClientSelection sel;
    sel.Reset(',');
    TIEC_DA da;
    for (const auto& c : cases) {
        // The same TIEC_DA is reused for every row; only its type and reference change.
        da.fbType = c.type;
        da.fReference = std::string("E1LD0/X.") + c.type;
        const int row = Add_Var(sel, 0, da);
        sel.variables.Set_Cell(kStartByte, row, "7");
        sel.variables.Set_Cell(kNumByte, row, "9");
    }
    Apply_Byte_Range(sel.variables);
    for (int r = 1; r <= static_cast<int>(std::size(cases)); ++r) {
        const Case& c = cases[r - 1];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(sel.variables.Cell(kStartByte, r), c.start);
        EXPECT_EQ(sel.variables.Cell(kNumByte, r), c.count);
        EXPECT_EQ(sel.variables.Read_Only(kStartByte, r), c.fixed);
        EXPECT_EQ(sel.variables.Read_Only(kNumByte, r), c.fixed);
    }
    // Removing a row moves the rule's state with the rows below it.
    Remove_Var(sel, 1);
    // Removing row 1 moves each row up one. int32u, once row 2, is now row 1 with its read-only
    // cells, VisString255 moves from row 12 to row 11, and the row count stays 14.
    EXPECT_EQ(sel.variables.Cell(kBType, 1), "int32u");
    EXPECT_TRUE(sel.variables.Read_Only(kNumByte, 1));
    EXPECT_FALSE(sel.variables.Read_Only(kNumByte, 11));  // VisString255
    EXPECT_EQ(sel.variables.Rows(), static_cast<int>(std::size(cases)));
}

// One ClientCheck parameter: a variable of the given type whose cells start from a valid base and
// are then overwritten by cells.
struct CheckCase {
    const char* name;
    const char* type;
    std::vector<std::pair<int, std::string>> cells;
    std::string message;  // empty: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ClientCheck, FirstFailure) {
    const auto& c = GetParam();
    ClientSelection sel;
    sel.Reset(',');
    TIEC_DA da;
    da.fbType = c.type;
    Add_Var(sel, 0, da);
    // A base row that every type here passes with; the case's cells are set after it and replace
    // these values column by column.
    const std::vector<std::pair<int, std::string>> valid = {
        {kIPAddress, "10.0.0.1"}, {kPort, "102"},    {kOnTimer, "N"}, {kPosition, "0"},
        {kMoltFact, "None"},      {kStartByte, "0"}, {kNumByte, "1"}};
    for (const auto& cells : {valid, c.cells}) {
        for (const auto& [col, text] : cells) {
            sel.variables.Set_Cell(col, 1, text);
        }
    }
    // Controllo_dati returns only the first failure, with its message and row, or nothing when
    // every row passes.
    const auto failure = Controllo_dati(sel, test::Builtin_Texts());
    if (c.message.empty()) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Error row 1" + c.message);
        EXPECT_EQ(failure->row, 1);
    }
}

// The boundaries trace the ranges. For VisString255, 200 plus 60 is 260, over 255. For Octet64, 10
// plus 54 is 64 and passes, while 10 plus 55 is 65 and fails. Time is only needed while On Timer
// is Y, and the factor may be None in any case and spacing or a decimal with a comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientCheck,
    ::testing::Values(
        CheckCase{"Float32Passes", "FLOAT32", {}, ""},
        CheckCase{"StringSumAbove255",
                  "VisString255",
                  {{kStartByte, "200"}, {kNumByte, "60"}},
                  "!! Start Byte plus Num Byte must be minor of 255"},
        CheckCase{"StringStartAbove254",
                  "VisString255",
                  {{kStartByte, "255"}},
                  "!! Start Byte must be between 0 and 254"},
        CheckCase{"StringCountZero",
                  "VISSTRING255",
                  {{kNumByte, "0"}},
                  "!! Num Byte must be between 1 and 255"},
        CheckCase{"OctetSum64Passes", "Octet64", {{kStartByte, "10"}, {kNumByte, "54"}}, ""},
        CheckCase{"OctetSum65",
                  "Octet64",
                  {{kStartByte, "10"}, {kNumByte, "55"}},
                  "!! Start Byte plus Num Byte must be minor of 64"},
        CheckCase{"OctetStartEmpty",
                  "Octet64",
                  {{kStartByte, ""}},
                  "!! Start Byte must be between 0 and 63"},
        CheckCase{
            "OctetCount65", "Octet64", {{kNumByte, "65"}}, "!! Num Byte must be between 1 and 64"},
        CheckCase{"BadAddress",
                  "FLOAT32",
                  {{kIPAddress, "10.0.0"}},
                  "!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        CheckCase{"Port", "FLOAT32", {{kPort, "65536"}}, "!! Port must be between 0 and 65535"},
        CheckCase{"NoTimerNoTime", "FLOAT32", {{kOnTimer, "N"}, {kTime, ""}}, ""},
        CheckCase{"TimerWithoutTime",
                  "FLOAT32",
                  {{kOnTimer, "Y"}, {kTime, ""}},
                  "!! Time must be between 1 and 100000000 ms"},
        CheckCase{"Position1400",
                  "FLOAT32",
                  {{kPosition, "1400"}},
                  "!! Position must be between 0 and 1399"},
        CheckCase{"MultFactNoneAnyCase", "FLOAT32", {{kMoltFact, " none "}}, ""},
        CheckCase{"MultFactDecimal", "FLOAT32", {{kMoltFact, "0,5"}}, ""},
        CheckCase{
            "MultFactText", "FLOAT32", {{kMoltFact, "x"}}, "!! Mult. Factor must be a valid Float"},
        // The address is checked before the port.
        CheckCase{"FirstFailureWins",
                  "FLOAT32",
                  {{kIPAddress, ""}, {kPort, "-1"}},
                  "!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Iec61850Client, DevicesAndRows) {
    Project p;
    p.add_device();
    // The same file again, keeping the catalogue copy: a second device read from it.
    test::Write_File(p.dir / "e1.icd", "<SCL/>");
    TIEC_Device& second = p.add_device(false);
    EXPECT_EQ(second.fName, "E1");
    ASSERT_EQ(p.sel.List_IEC_Dev.size(), 2U);

    Add_Var(p.sel, 1, Project::total_power(second));
    Add_DataSet(p.sel, 1, Project::data_set(second));
    EXPECT_FALSE(Remove_Device(p.sel, 1));  // referred to by both tables
    // Device 0 has no rows, so it goes, and the rows that pointed at device 1 now carry index 0.
    ASSERT_TRUE(Remove_Device(p.sel, 0));
    EXPECT_EQ(p.sel.variables.Cell(kIndex, 1), "0");
    EXPECT_EQ(p.sel.datasets.Cell(kDsIndex, 1), "0");
    // The one device left is still referred to, so it cannot be removed.
    EXPECT_FALSE(Remove_Device(p.sel, 0));

    // The last remaining row is only cleared, and the data set's selection goes with its row.
    Show_Members(p.sel, 1);
    // The data set's two members become two member rules.
    EXPECT_EQ(p.sel.members.Rule_Count(), 2);
    Remove_DataSet(p.sel, 1);
    EXPECT_TRUE(p.sel.List_DataSet.empty());
    EXPECT_EQ(p.sel.DataSet_Row_Select, 0);
    // The table keeps its two rows; row 1 is emptied, and the members table is cleared with it.
    EXPECT_EQ(p.sel.datasets.Rows(), 2);
    EXPECT_EQ(p.sel.datasets.Cell(kDsReference, 1), "");
    EXPECT_EQ(p.sel.members.Cell(kMbReference, 1), "");
    Remove_Var(p.sel, 1);
    EXPECT_EQ(p.sel.variables.Rule_Count(), 0);
    // With no rows referring to it, the last device can go.
    EXPECT_TRUE(Remove_Device(p.sel, 0));
}

}  // namespace
