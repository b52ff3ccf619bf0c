#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/project.h"
#include "app/settings.h"
#include "lang/text_table.h"
#include "rules/rule_table.h"

namespace core::app {

// The process-wide state of the shell: working folders, the values of the settings file,
// the active project and the text table. One instance lives for the whole run.
struct Shell {
    Folders folders;
    Settings settings;
    // PROJECTS/<name> while a project is open, empty otherwise.
    std::filesystem::path project_path;
    ProjectFiles files;
    lang::TextTable Text_Table;
    // The row clipboard every grid editor shares.
    rules::RowClipboard clipboard;
    // Device update choices that last for the run only.
    int update_option = 0;
    bool read_back = true;

    bool Project_Open() const { return !project_path.empty(); }
    // Entry n of the text table.
    const std::string& Text(int n) const { return Text_Table[n]; }
};

// The start-up of the shell state, in the wizard's order: working folders, settings, text
// table in the configured language, and the remembered project when its folder still exists.
void Start_Shell(Shell& shell, const std::filesystem::path& app_dir);

// Makes PROJECTS/<name> the active project, or leaves no project open for an empty name,
// and recomputes the project file paths.
void Activate_Project(Shell& shell, std::string_view name);

// Rebuilds the text table in the configured language (falls back to English).
void Rebuild_Text_Table(Shell& shell);

// Writes the settings file from the current values; empty string or the failure reason.
std::string Save_Shell_Settings(const Shell& shell);

}  // namespace core::app
