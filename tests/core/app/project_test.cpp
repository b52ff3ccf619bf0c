/*
 * Tests for project folders: creating a new project under PROJECTS, the fixed list of project file
 * paths, listing and choosing existing projects, and activating a project in a Shell.
 * Folders::From_App_Dir derives the folder set from an application folder. Create_Missing runs
 * before Create_New_Project, which returns nullopt on success or a text number when it refuses a
 * name.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/project.h"
#include "app/shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::app::Folders;

// Counts only the entries directly inside dir, not recursively. The tests use it to show that
// refusals left nothing behind.
std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(NewProject, CreatesTheFolderWithBin) {
    test::TempDir dir;
    const auto folders = Folders::From_App_Dir(dir.path());
    folders.Create_Missing();
    EXPECT_EQ(core::app::Create_New_Project(folders, "Plant 1"), std::nullopt);
    // Success creates the project folder together with its bin subfolder.
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / "Plant 1" / "bin"));
}

TEST(NewProject, RefusalsCreateNothing) {
    test::TempDir dir;
    const auto folders = Folders::From_App_Dir(dir.path());
    folders.Create_Missing();
    fs::create_directory(folders.projects / "Existing");
    const struct {
        const char* name;
        int text;
    } cases[] = {
        {"", 107},          {"Existing", 106},   {"EXISTING", 106}, {"a?b", 105},
        {"a/b", 105},       {"../Outside", 105}, {"..", 105},       {".", 105},
        {"x*", 105},        {"x:y", 105},        {"x\\y", 105},     {"tab\there", 105},
        {"trailing.", 105}, {"trailing ", 105},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::app::Create_New_Project(folders, c.name), c.text) << c.name;
    }
    // Only Existing remains, so no refused name created a folder.
    EXPECT_EQ(entries(folders.projects), 1u);
    // Equal to the count made right after Create_Missing, so "../Outside" created nothing in the
    // application folder either.
    EXPECT_EQ(entries(dir.path()), 3u);  // MASTER, PROJECTS, LANGUAGE
}

TEST(ProjectFiles, PathsFollowTheActiveProjectInTableOrder) {
    core::app::ProjectFiles files;
    files.Set_Files("/p/PROJECTS/A");
    // Set_Files joins every name in kProjectFiles to the folder, in table order. Path returns an
    // empty path for an unknown name or once the folder is empty.
    ASSERT_EQ(files.All().size(), core::app::kProjectFiles.size());
    EXPECT_EQ(files.All().front(), fs::path("/p/PROJECTS/A/ParGen.xml"));
    EXPECT_EQ(files.All()[1], fs::path("/p/PROJECTS/A/LoRaWAN_SetAccess.xml"));
    EXPECT_EQ(files.All().back(), fs::path("/p/PROJECTS/A/SNMP_Trap.xml"));
    EXPECT_EQ(files.Path("M_Bus.xml"), fs::path("/p/PROJECTS/A/M_Bus.xml"));
    EXPECT_EQ(files.Path("Unknown.xml"), fs::path());
    files.Set_Files({});
    EXPECT_EQ(files.Path("ParGen.xml"), fs::path());
}

TEST(OpenProject, ListsFoldersOnlyAndSelectsWithoutRegardToCase) {
    test::TempDir dir;
    fs::create_directories(dir / "P" / "Alpha");
    fs::create_directories(dir / "P" / "Beta");
    fs::create_directories(dir / "P" / "beta2");
    fs::create_directories(dir / "P" / "alpha0");
    fs::create_directories(dir / "P" / "Zeta");
    test::Write_File(dir / "P" / "file.txt", "x");
    // Sorted without regard to case, whatever order the file system gives.
    EXPECT_EQ(core::app::List_Projects(dir / "P"),
              (std::vector<std::string>{"Alpha", "alpha0", "Beta", "beta2", "Zeta"}));

    const std::vector<std::string> list = {"Alpha", "Beta"};
    // The index of a match found without regard to case is returned. No match or an empty name
    // gives 0, and only an empty list gives nullopt.
    EXPECT_EQ(core::app::Select_Project(list, "beta"), 1u);
    EXPECT_EQ(core::app::Select_Project(list, "Gamma"), 0u);
    EXPECT_EQ(core::app::Select_Project(list, ""), 0u);
    EXPECT_EQ(core::app::Select_Project({}, "Alpha"), std::nullopt);
    EXPECT_TRUE(core::app::List_Projects(dir / "missing").empty());
}

TEST(Shell, ActivateProjectSetsPathsOrNone) {
    test::TempDir dir;
    core::app::Shell shell;
    core::app::Start_Shell(shell, dir.path());
    core::app::Activate_Project(shell, "B");
    EXPECT_EQ(shell.project_path, dir / "PROJECTS" / "B");
    EXPECT_EQ(shell.files.Path("ParGen.xml"), dir / "PROJECTS" / "B" / "ParGen.xml");
    // A name that would leave PROJECTS closes the project, and an empty name also clears the
    // stored project name.
    core::app::Activate_Project(shell, "..");
    EXPECT_FALSE(shell.Project_Open());
    core::app::Activate_Project(shell, "");
    EXPECT_FALSE(shell.Project_Open());
    EXPECT_EQ(shell.settings.projectname, "");
}

}  // namespace
