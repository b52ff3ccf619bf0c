#include "cli/cmd_check.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/cli_text_table.h"
#include "lang/text_table.h"
#include "lorawan/lorawan_rules.h"
#include "params/pargen.h"
#include "rules/fieldbus_files.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Text shown for a folder that is not a project.
constexpr int kTextNoProject = 18;

// The first failure of a file's check: the message as the window shows it, and the field or
// row it concerns.
struct FileFailure {
    std::string message;
    std::string where;
};

// One project file with a check: how its window loads it (from the project folder, which
// gives it the other files it reads) and the check its OK button runs.
struct FileCheck {
    std::string_view file;
    std::optional<FileFailure> (*run)(const fs::path& project_dir,
                                      const core::lang::TextTable& texts);
};

std::optional<FileFailure> check_pargen(const fs::path& project_dir,
                                        const core::lang::TextTable& texts) {
    const auto values = core::params::Load_ParGen(project_dir / core::params::kParGenFile);
    if (auto failure = core::params::Controllo_Dati(values, texts)) {
        return FileFailure{std::move(failure->message), std::move(failure->element)};
    }
    return std::nullopt;
}

// The rule window takes the payload size and the port mode from ParGen.xml before it loads
// its own file.
std::optional<FileFailure> check_lorawan(const fs::path& project_dir,
                                         const core::lang::TextTable& texts) {
    core::lorawan::LoRaWANRules rules;
    rules.Reset(core::lorawan::Read_LoRa_Params(project_dir / core::params::kParGenFile));
    core::lorawan::Load_Rules(rules, project_dir / core::lorawan::kRulesFile);
    if (auto failure = core::lorawan::Controllo_dati(rules, texts)) {
        return FileFailure{std::move(failure->message), failure->uplink ? "uplink" : "downlink"};
    }
    return std::nullopt;
}

// Every editor with a check adds its file here, in the order of the project file set.
constexpr FileCheck kFileChecks[] = {
    {core::params::kParGenFile, check_pargen},
    {core::lorawan::kRulesFile, check_lorawan},
};

}  // namespace

int Check(std::span<const std::string_view> args, Io io) {
    if (args.size() != 1 || args[0].starts_with("--")) {
        io.err << "usage: configurator-cli check PROJECT_DIR\n";
        return kExitUsage;
    }
    const auto texts = Text_Table();
    const fs::path project_dir(args[0]);
    std::error_code ec;
    if (!fs::is_directory(project_dir, ec)) {
        io.err << texts[kTextNoProject] << '\n';
        return kExitFailed;
    }
    bool failed = false;
    // The shell's own files, then the field-bus rule files: the same shape, one line per
    // failing file.
    auto run_all = [&](const auto& checks) {
        for (const auto& check : checks) {
            if (!fs::exists(project_dir / check.file, ec)) {
                continue;
            }
            if (const auto failure = check.run(project_dir, texts)) {
                failed = true;
                io.out << check.file << ": " << failure->message;
                if (!failure->where.empty()) {
                    io.out << " [" << failure->where << ']';
                }
                io.out << '\n';
            }
        }
    };
    run_all(kFileChecks);
    run_all(core::rules::Fieldbus_File_Checks());
    if (!io.out.good()) {
        return kExitFailed;
    }
    return failed ? kExitFailed : kExitOk;
}

}  // namespace cli
