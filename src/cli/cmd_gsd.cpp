#include "cli/cmd_gsd.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_text_table.h"
#include "generators/gsd.h"

namespace cli {

int Gsd(std::span<const std::string_view> args, Io io) {
    bool force = false;
    std::vector<std::string_view> operands;
    for (const auto arg : args) {
        if (arg == "--force") {
            force = true;
        } else if (arg.starts_with("--")) {
            io.err << "gsd: unknown option '" << arg << "'\n";
            return kExitUsage;
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2 || operands[1].empty()) {
        io.err << "usage: configurator-cli gsd PROJECT_DIR OUTPUT [--force]\n";
        return kExitUsage;
    }

    using core::generators::GsdResult;
    const auto texts = Text_Table();
    const core::generators::GsdQuestions ask{
        [&operands] { return std::string(operands[1]); },
        [force](const std::filesystem::path&) { return force; }};
    const auto r = core::generators::Generate_Gsd(std::filesystem::path(operands[0]), texts, ask);
    switch (r.status) {
        case GsdResult::Status::Written:
            io.out << r.file.string() << '\n';
            return io.out.good() ? kExitOk : kExitFailed;
        case GsdResult::Status::Kept:
            io.err << r.file.string() << ": " << texts[core::generators::kTextGsdOverwrite]
                   << " (--force)\n";
            return kExitFailed;
        case GsdResult::Status::Refused:
            io.err << r.message << '\n';
            return kExitFailed;
        case GsdResult::Status::Failed:
            io.err << r.file.string() << ": " << r.message << '\n';
            return kExitFailed;
        case GsdResult::Status::Cancelled:
            break;
    }
    return kExitFailed;
}

}  // namespace cli
