/*
 * Builds a project's device image from the command line. PROJECT_DIR must be a directory. The
 * parameter and LoRaWAN rules files are then tested for damage and the payload check runs. Finally
 * the compiled image is saved under the project's bin folder and both bank paths are printed. Each
 * failing step prints its text and returns kExitFailed before the next step runs.
 */
#include "cli/cmd_compile.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/cli_text_table.h"
#include "common/project_file.h"
#include "device/device_image.h"
#include "lorawan/lorawan_rules.h"
#include "params/pargen.h"

namespace cli {

namespace {

// Text-table indexes, printed when PROJECT_DIR is not a directory and when the payload check
// fails.
constexpr int kTextNoProject = 18;
constexpr int kTextPayload = 30;

}  // namespace

int Compile(std::span<const std::string_view> args, Io io) {
    if (args.size() != 1 || args[0].starts_with("--")) {
        io.err << "usage: configurator-cli compile PROJECT_DIR\n";
        return kExitUsage;
    }
    const auto texts = Text_Table();
    const std::filesystem::path project(args[0]);
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing, and either case
    // counts as no project.
    if (!std::filesystem::is_directory(project, ec)) {
        io.err << texts[kTextNoProject] << '\n';
        return kExitFailed;
    }
    const auto pargen = project / core::params::kParGenFile;
    const auto rules = project / core::lorawan::kRulesFile;
    if (const auto damaged = core::First_Damaged({pargen, rules})) {
        io.err << core::Damaged_File_Message(texts, damaged->file, damaged->report) << '\n';
        return kExitFailed;
    }
    if (!core::lorawan::Check_Config_LoraWAN(pargen, rules)) {
        io.err << texts[kTextPayload] << '\n';
        return kExitFailed;
    }
    const auto image = core::device::Compile_Device_Image(pargen, rules);
    // Save_Device_Image reports success as an empty text; anything else is printed after the bin
    // folder's path.
    if (const auto failure = core::device::Save_Device_Image(image, project); !failure.empty()) {
        io.err << (project / "bin").string() << ": " << failure << '\n';
        return kExitFailed;
    }
    io.out << (project / "bin" / "bank1.bin").string() << '\n'
           << (project / "bin" / "bank2.bin").string() << '\n';
    return kExitOk;
}

}  // namespace cli
