/*
 * Tests for loading and saving the settings XML file and for the Shell's start-up use of it.
 * Load_Settings returns a default Settings for a missing, unusable or malformed file, and inside a
 * readable file it falls back value by value. Save_Setting returns an empty string on success or
 * an error text, and Settings_Document builds the text it writes. Start_Shell creates the
 * application folders, loads the settings, and opens the remembered project only if that folder
 * exists inside PROJECTS.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/settings.h"
#include "app/shell.h"
#include "support/temp_dir.h"

namespace {

using core::app::Settings;

// Wraps inner elements in the file's root element.
std::string settings_xml(std::string_view inner) {
    return "<Conf_Settings>" + std::string(inner) + "</Conf_Settings>";
}

// Every value here differs from its default, so a load that fell back on any one field shows up.
constexpr std::string_view kFull =
    "<lastproj><projectname>Plant</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd>"
    "<lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>";

TEST(Settings, MissingFileGivesDefaults) {
    test::TempDir dir;
    EXPECT_EQ(core::app::Load_Settings(dir / "Brackwell.xml"), Settings{});
    const Settings s;
    EXPECT_EQ(s.ipaddress, "192.168.2.205");
    EXPECT_EQ(s.language, "English");
}

TEST(Settings, AFolderInTheFilesPlaceGivesDefaultsAndCannotBeWritten) {
    test::TempDir dir;
    const auto file = dir / "Brackwell.xml";
    // With a folder in the file's place, loading gives defaults and saving returns a non-empty
    // error.
    std::filesystem::create_directories(file);
    EXPECT_EQ(core::app::Load_Settings(file), Settings{});
    EXPECT_NE(core::app::Save_Setting(file, Settings{}), std::string());
}

TEST(Settings, AReadOnlyFileInAWritableFolderIsKept) {
    test::TempDir dir;
    const auto file = dir / "Brackwell.xml";
    test::Write_File(file, settings_xml(kFull));
    // The folder stays writable, so the refusal to save comes only from the file's own
    // permissions.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(core::app::Save_Setting(file, Settings{}),
              "cannot replace the file: " + std::string(std::strerror(EACCES)));
    // A failed save must leave both the content and the read-only permissions unchanged.
    EXPECT_EQ(test::Read_File(file), settings_xml(kFull));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
}

TEST(Settings, SaveThenLoadRoundTrips) {
    test::TempDir dir;
    Settings s;
    // Markup characters in a value must be escaped on save and restored on load.
    s.projectname = "Plant <1> & \"Co\"";
    s.ipaddress = "10.1.2.3";
    s.language = "Deutsch";
    s.enable_update = true;
    s.Double_Click_Auto_Size = true;
    ASSERT_EQ(core::app::Save_Setting(dir / "Brackwell.xml", s), "");
    EXPECT_EQ(core::app::Load_Settings(dir / "Brackwell.xml"), s);
}

TEST(Settings, DefaultsAreWrittenInTableOrder) {
    const std::string doc = core::app::Settings_Document(Settings{});
    const char* order[] = {"<Conf_Settings>",
                           "<lastproj>",
                           "<projectname",
                           "<lastipadd>",
                           "<ipaddress>192.168.2.205</ipaddress>",
                           "<lastlang>",
                           "<language>English</language>",
                           "<lastinternet>",
                           "<enable_internet>0<",
                           "<enable_update>0<",
                           "<enable_jump_field_tables>0<",
                           "<Double_Click_Auto_Size>0<"};
    std::size_t at = 0;
    // Each piece is searched from where the previous one was found, so the pieces must appear in
    // this order.
    for (const char* piece : order) {
        const auto found = doc.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << doc;
        at = found;
    }
    // The written document has no XML declaration.
    EXPECT_EQ(doc.find("<?xml"), std::string::npos);
}

TEST(Settings, ValuesFallBackOneByOne) {
    test::TempDir dir;
    const auto file = dir / "Brackwell.xml";
    const struct {
        std::string xml;
        Settings expected;
    } cases[] = {
        // Only the exact text "1" turns a flag on.
        {settings_xml("<lastinternet><enable_internet>true</enable_internet>"
                      "<enable_update> 1</enable_update>"
                      "<enable_jump_field_tables>1 </enable_jump_field_tables>"
                      "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"),
         [] {
             Settings s;
             s.Double_Click_Auto_Size = true;
             return s;
         }()},
        // Without lastinternet every flag is off; the other values stay.
        {settings_xml("<lastproj><projectname>P</projectname></lastproj>"
                      "<lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd>"
                      "<lastlang><language>Deutsch</language></lastlang>"),
         [] {
             Settings s;
             s.projectname = "P";
             s.ipaddress = "1.2.3.4";
             s.language = "Deutsch";
             return s;
         }()},
        // Without lastipadd the address is the default.
        {settings_xml("<lastproj><projectname>P</projectname></lastproj>"),
         [] {
             Settings s;
             s.projectname = "P";
             return s;
         }()},
        // The root's name is not checked: the first top-level element is the root.
        {"<Other>" + std::string(kFull) + "</Other>",
         [] {
             Settings s;
             s.projectname = "Plant";
             s.ipaddress = "10.0.0.9";
             s.language = "Italiano";
             s.enable_internet = s.enable_update = s.enable_jump_field_tables =
                 s.Double_Click_Auto_Size = true;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same file before it is loaded.
        test::Write_File(file, c.xml);
        EXPECT_EQ(core::app::Load_Settings(file), c.expected) << c.xml;
    }
}

TEST(Settings, MalformedFileGivesDefaultsAndIsNotRewrittenByReading) {
    test::TempDir dir;
    const auto file = dir / "Brackwell.xml";
    // Cut to 60 characters, the document is left unclosed.
    const std::string broken = settings_xml(std::string(kFull)).substr(0, 60);
    test::Write_File(file, broken);
    core::app::Shell shell;
    core::app::Start_Shell(shell, dir.path());
    EXPECT_EQ(shell.settings, Settings{});
    // Start_Shell loaded defaults without rewriting the broken file.
    EXPECT_EQ(test::Read_File(file), broken);
}

TEST(Shell, FirstStartCreatesFoldersAndFirstSaveWritesDefaults) {
    test::TempDir dir;
    core::app::Shell shell;
    core::app::Start_Shell(shell, dir.path());
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    }
    EXPECT_FALSE(shell.Project_Open());
    // Start_Shell fills Text_Table with 6400 entries.
    EXPECT_EQ(shell.Text_Table.size(), 6400u);
    ASSERT_EQ(core::app::Save_Shell_Settings(shell), "");
    EXPECT_EQ(core::app::Load_Settings(dir / "Brackwell.xml"), Settings{});
    // The first save writes exactly Settings_Document(Settings{}).
    EXPECT_EQ(test::Read_File(dir / "Brackwell.xml"), core::app::Settings_Document(Settings{}));
}

TEST(Shell, RemembersProjectOnlyWhenItsFolderExists) {
    test::TempDir dir;
    const auto file = dir / "Brackwell.xml";
    test::Write_File(file, settings_xml(kFull));
    core::app::Shell gone;
    // No folder exists for the remembered project, so the Shell starts with no project open.
    core::app::Start_Shell(gone, dir.path());
    EXPECT_FALSE(gone.Project_Open());
    // The name stays for the next save.
    EXPECT_EQ(gone.settings.projectname, "Plant");

    std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
    core::app::Shell open;
    core::app::Start_Shell(open, dir.path());
    EXPECT_EQ(open.project_path, dir / "PROJECTS" / "Plant");
}

TEST(Shell, ProjectNameCannotPointOutsideProjects) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "PROJECTS");
    // These names resolve to PROJECTS itself or to its parent. Both exist as folders, so an
    // existence check alone would open them.
    for (const char* name : {"..", ".", "../PROJECTS"}) {
        test::Write_File(dir / "Brackwell.xml",
                         settings_xml("<lastproj><projectname>" + std::string(name) +
                                      "</projectname></lastproj>"));
        core::app::Shell shell;
        core::app::Start_Shell(shell, dir.path());
        EXPECT_FALSE(shell.Project_Open()) << name;
    }
}

}  // namespace
