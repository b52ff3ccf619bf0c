/*
 * Sets up and updates the process-wide Shell state. Start_Shell must run first: it fixes and
 * creates the folders, loads the settings, then builds the text table in the configured language,
 * so the settings must be loaded before the table. It reopens the remembered project only when the
 * name passes Is_Plain_File_Name and the folder exists. Activate_Project and Rebuild_Text_Table
 * later keep the project paths and text table in step with the settings, and Save_Shell_Settings
 * writes the settings back.
 */
#include "app/shell.h"

#include "mbus/scan_engine.h"

#include <system_error>

#include "common/paths.h"

namespace core::app {

namespace fs = std::filesystem;

void Start_Shell(Shell& shell, const fs::path& app_dir) {
    shell.Text_Table.Clear();
    shell.folders = Folders::From_App_Dir(app_dir);
    shell.folders.Create_Missing();
    shell.settings.projectname.clear();
    // Cleared first so that a failed lookup below leaves no project open.
    shell.project_path.clear();
    shell.read_back = true;
    shell.settings = Load_Settings(shell.folders.Settings_File());
    Rebuild_Text_Table(shell);

    // A remembered project whose folder is gone leaves no project open; the name stays for
    // the next save of the settings.
    const auto& name = shell.settings.projectname;
    std::error_code ec;
    if (Is_Plain_File_Name(name) && fs::is_directory(shell.folders.projects / name, ec)) {
        shell.project_path = shell.folders.projects / name;
    }
    shell.scanned_meters = std::make_shared<mbus::Scanned_Meters>();
    // With an empty project path, every project file path stays empty.
    shell.files.Set_Files(shell.project_path);
}

// A rejected name is handled as an empty one: no project stays open, and the empty name is stored,
// so the next settings save drops the previous project.
void Activate_Project(Shell& shell, std::string_view name) {
    if (!Is_Plain_File_Name(name)) {
        name = {};
    }
    shell.settings.projectname = name;
    shell.project_path = name.empty() ? fs::path() : shell.folders.projects / name;
    shell.files.Set_Files(shell.project_path);
}

void Rebuild_Text_Table(Shell& shell) {
    lang::Build_Text_Table(shell.Text_Table, shell.folders.language, shell.settings.language);
    // Records the language the table was built for, so callers can tell when settings.language has
    // changed since.
    shell.table_language = shell.settings.language;
}

std::string Save_Shell_Settings(const Shell& shell) {
    return Save_Setting(shell.folders.Settings_File(), shell.settings);
}

}  // namespace core::app
