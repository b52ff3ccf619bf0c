/*
 * Loads the settings file beside the executable, then builds the text table from its language
 * folder and the chosen language.
 */
#include "cli/cli_text_table.h"

#include "app/settings.h"

namespace cli {

core::lang::TextTable Text_Table() {
    const auto folders = core::app::Folders::From_App_Dir(core::app::Executable_Dir());
    auto settings = core::app::Load_Settings(folders.Settings_File());
    core::lang::TextTable table;
    core::lang::Build_Text_Table(table, folders.language, settings.language);
    return table;
}

}  // namespace cli
