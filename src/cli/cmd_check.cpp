#include "cli/cmd_check.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/project.h"
#include "cli/cli_text_table.h"
#include "common/project_file.h"
#include "lang/text_table.h"
#include "lorawan/lorawan_rules.h"
#include "mbus/meter_bus.h"
#include "mbus/network.h"
#include "params/pargen.h"
#include "rules/file_checks.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Text shown for a folder that is not a project.
constexpr int kTextNoProject = 18;

using core::rules::FileFailure;
using FileCheck = core::rules::RuleFileCheck;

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
        return FileFailure{std::move(failure->message), failure->grid == 0 ? "uplink" : "downlink"};
    }
    return std::nullopt;
}

// The network editor's checks over every node and variable of M_Bus.xml; a file it cannot read
// fails as the editor reports it.
std::optional<FileFailure> check_mbus(const fs::path& project_dir,
                                      const core::lang::TextTable& texts) {
    const auto file = project_dir / core::mbus::kNetworkFileName;
    const auto loaded = core::mbus::Load_Network(file);
    if (!loaded.error.empty()) {
        return FileFailure{loaded.error, ""};
    }
    const auto failures = core::mbus::Check_Network(loaded.nodes, texts);
    if (failures.empty()) {
        return std::nullopt;
    }
    return FileFailure{failures.front().message, failures.front().where};
}

// Every file with a check: the shell's own here, the rule editors' from their family, all in
// the order of the project file set.
std::vector<FileCheck> file_checks() {
    std::vector<FileCheck> checks = {
        {core::params::kParGenFile, check_pargen},
        {core::lorawan::kRulesFile, check_lorawan},
        {core::mbus::kNetworkFileName, check_mbus},
    };
    const auto members = core::rules::Rule_File_Checks();
    checks.insert(checks.end(), members.begin(), members.end());
    const auto& order = core::app::kProjectFiles;
    std::stable_sort(checks.begin(), checks.end(), [&](const FileCheck& a, const FileCheck& b) {
        return std::find(order.begin(), order.end(), a.file) <
               std::find(order.begin(), order.end(), b.file);
    });
    return checks;
}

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
    // A file that cannot be read fails whether or not it has a check: the windows would show
    // nothing of it, and the compiler and generators refuse it.
    std::vector<std::string_view> damaged;
    for (const auto file : core::app::kProjectFiles) {
        const auto read = core::Probe_Project_File(project_dir / file);
        if (read.Is_Damaged()) {
            failed = true;
            damaged.push_back(file);
            // One line per file: the reader's own words go where a check names its list.
            auto message = core::Damaged_File_Message(texts, project_dir / file, read);
            if (const auto at = message.find('\n'); at != std::string::npos) {
                message = message.substr(0, at) + " [" + message.substr(at + 1) + "]";
            }
            io.out << file << ": " << message << '\n';
        }
    }
    for (const auto& check : file_checks()) {
        if (!fs::exists(project_dir / check.file, ec) ||
            std::find(damaged.begin(), damaged.end(), check.file) != damaged.end()) {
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
    if (!io.out.good()) {
        return kExitFailed;
    }
    return failed ? kExitFailed : kExitOk;
}

}  // namespace cli
