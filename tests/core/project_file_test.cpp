/*
 * Checks how project files are read and reported. Read_Project_File and Probe_Project_File give a
 * report with a state, a damage kind and a detail text. The message builders turn such a report
 * into the text table's words. Load_Rule_File fills rule tables and records what it could not
 * take. Each test writes its files into a fresh TempDir, and a file's name decides which root
 * element it must have.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/project_file.h"
#include "lang/text_table.h"
#include "rules/rule_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::Damage;
using core::FileState;

// How every kind of file in a project file's place reads.
TEST(ProjectFile, SaysWhatItFound) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        FileState state;
        Damage damage;
        const char* detail;  // a part of the detail
    };
    // One file is rewritten for each case, so every case is read on its own. An empty detail part
    // matches any detail.
    const Case cases[] = {
        {"read", "<Par_Gen><IP>1</IP></Par_Gen><!--SW_VERSION = 1.001-->", FileState::Read,
         Damage::None, ""},
        {"declaration and comments first", "<?xml version=\"1.0\"?><!-- x --><Par_Gen/>",
         FileState::Read, Damage::None, ""},
        {"unclosed comment at the end", "<Par_Gen>\n<IP>1</IP>\n</Par_Gen>\n<!-- SW_VERS",
         FileState::Damaged, Damage::NotWellFormed, "line 4"},
        {"truncated", "<Par_Gen><IP>1</I", FileState::Damaged, Damage::NotWellFormed, "line 1"},
        {"empty", "", FileState::Damaged, Damage::NotWellFormed, ""},
        {"garbage", std::string("\0\xff\x01 zz", 6), FileState::Damaged, Damage::NotWellFormed, ""},
        {"wrong root", "<LoRaWAN_Set_Access/>", FileState::Damaged, Damage::WrongRoot,
         "LoRaWAN_Set_Access"},
    };
    for (const auto& c : cases) {
        test::Write_File(dir / "ParGen.xml", c.bytes);
        pugi::xml_document doc;
        const auto report = core::Read_Project_File(dir / "ParGen.xml", doc);
        // The unclosed comment starts on the fourth line, and the detail must name that line even
        // though the root element closed before it.
        EXPECT_EQ(report.state, c.state) << c.what;
        EXPECT_EQ(report.damage, c.damage) << c.what;
        EXPECT_NE(report.detail.find(c.detail), std::string::npos) << c.what << report.detail;
        // Only a file read in full leaves a root in doc; every damaged case leaves doc without a
        // child.
        EXPECT_EQ(static_cast<bool>(doc.first_child()), c.state == FileState::Read) << c.what;
    }
    // A missing file, or a missing folder on its path, reads as Missing rather than as damaged.
    EXPECT_EQ(core::Probe_Project_File(dir / "none.xml").state, FileState::Missing);
    EXPECT_EQ(core::Probe_Project_File(dir / "no" / "ParGen.xml").state, FileState::Missing);
    // A name outside the file set takes any root.
    test::Write_File(dir / "other.xml", "<Anything/>");
    EXPECT_EQ(core::Probe_Project_File(dir / "other.xml").state, FileState::Read);
}

// A folder or FIFO in a file's place is refused at once: reading a FIFO would wait for a
// writer that never comes.
TEST(ProjectFile, RefusesWhatIsNoRegularFileWithoutBlocking) {
    test::TempDir dir;
    fs::create_directories(dir / "M_Bus.xml");
    // A folder named like a project file counts as NotRegular, not as Missing.
    EXPECT_EQ(core::Probe_Project_File(dir / "M_Bus.xml").damage, Damage::NotRegular);
    ASSERT_EQ(::mkfifo((dir / "ParGen.xml").c_str(), 0600), 0);
    EXPECT_EQ(core::Probe_Project_File(dir / "ParGen.xml").damage, Damage::NotRegular);
    if (::geteuid() != 0) {  // root reads whatever the mode says
        test::Write_File(dir / "S7_Protocol.xml", "<S7_Protocol/>");
        fs::permissions(dir / "S7_Protocol.xml", fs::perms::none);
        // With all permissions removed, the probe reports Unreadable and gives a reason in the
        // detail.
        const auto report = core::Probe_Project_File(dir / "S7_Protocol.xml");
        EXPECT_EQ(report.damage, Damage::Unreadable);
        EXPECT_FALSE(report.detail.empty());
    }
}

// The messages name the file and the reason in the table's words, the parser's after them.
TEST(ProjectFile, Messages) {
    const auto& texts = core::lang::Builtin_Table();
    test::TempDir dir;
    test::Write_File(dir / "KNX_SetAccess.xml", "<BACnet_to_Modbus/>");
    auto report = core::Probe_Project_File(dir / "KNX_SetAccess.xml");
    // The message names both the root element found and the one the file name asks for, and says
    // the file will not be overwritten.
    EXPECT_EQ(core::Damaged_File_Message(texts, dir / "KNX_SetAccess.xml", report),
              "Error!!! The file KNX_SetAccess.xml cannot be read (its root element is "
              "BACnet_to_Modbus instead of BACnet_to_KNX): it is kept as it is and will not be "
              "overwritten.");
    test::Write_File(dir / "KNX_SetAccess.xml", "<BACnet_to_KNX>");
    report = core::Probe_Project_File(dir / "KNX_SetAccess.xml");
    const auto message = core::Damaged_File_Message(texts, dir / "KNX_SetAccess.xml", report);
    EXPECT_EQ(message.rfind("Error!!! The file KNX_SetAccess.xml cannot be read (it is not a "
                            "well-formed XML file)",
                            0),
              0u);
    // The parser's own position text follows the fixed wording on a new line.
    EXPECT_NE(message.find("\nline 1: "), std::string::npos) << message;
    EXPECT_EQ(core::Replace_Damaged_File_Question(texts, dir / "KNX_SetAccess.xml"),
              "The file KNX_SetAccess.xml could not be read and was kept as it is. Replace it "
              "with what this window shows?");
    // Fill_Texts fills each %s from the list in order and leaves a %s without a value as it is.
    // Values with no place left are appended, each after a space.
    EXPECT_EQ(core::Fill_Texts("%s and %s", {"a"}), "a and %s");
    EXPECT_EQ(core::Fill_Texts("no place", {"a", "b"}), "no place a b");
}

// A damaged rule file leaves the tables as the caller reset them; rows beyond a grid are
// counted, and a missing section loses nothing.
TEST(ProjectFile, RuleFilesReadInPartOrNotAtAll) {
    using namespace core::rules;
    // Built once: a grid of three rows with a row-number column, then the Enable and Key attribute
    // columns.
    static const GridSchema grid = [] {
        GridSchema g;
        g.name = "G";
        g.section = "Rules";
        g.rows = 3;
        for (const std::string_view attribute : {"", "Enable", "Key"}) {
            ColumnSchema c;
            c.kind = attribute.empty() ? CellKind::RowNumber : CellKind::Text;
            c.attribute = attribute;
            g.columns.push_back(c);
        }
        return g;
    }();
    test::TempDir dir;
    RuleTable table(grid);
    table.Reset();
    // The table is reset and one cell is set, so the damaged load below can be seen to leave it
    // alone.
    table.Set_Cell(2, 1, "kept");
    test::Write_File(dir / "r.xml", "<Root><Rules><row Key=\"a\"/>");
    auto report = Load_Rule_File(dir / "r.xml", {&table});
    // The file breaks off inside the section, so it is damaged and incomplete. No section counts
    // as missing, and the set cell keeps its value.
    EXPECT_TRUE(report.file.Is_Damaged());
    EXPECT_FALSE(report.Complete());
    EXPECT_TRUE(report.missing_sections.empty());
    EXPECT_EQ(table.Cell(2, 1), "kept");

    test::Write_File(dir / "r.xml",
                     "<Root><Rules><row Key=\"a\"/><row Key=\"b\"/><row Key=\"c\"/>"
                     "<row Key=\"d\"/></Rules></Root>");
    report = Load_Rule_File(dir / "r.xml", {&table});
    EXPECT_EQ(report.file.state, FileState::Partial);
    // Four rows meet a table that takes two entries, so two rows are left out and the file is
    // Partial. The message names the section and both counts.
    EXPECT_EQ(report.file.left_out, (std::vector<core::FileReport::LeftOut>{{"Rules", 2, 2}}));
    EXPECT_EQ(core::Read_In_Part_Message(core::lang::Builtin_Table(), dir / "r.xml", report.file),
              "Warning!! The file r.xml was loaded only in part; saving writes only what the "
              "table shows: Rules: 2 entries beyond the table's 2 were left out");

    test::Write_File(dir / "r.xml", "<Root/>");
    report = Load_Rule_File(dir / "r.xml", {&table});
    // A root with no Rules section still reads as Read and Complete, and the part message is
    // empty.
    EXPECT_EQ(report.file.state, FileState::Read);
    EXPECT_TRUE(report.Complete());
    EXPECT_EQ(core::Read_In_Part_Message(core::lang::Builtin_Table(), dir / "r.xml", report.file),
              "");
}

}  // namespace
