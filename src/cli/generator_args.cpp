/*
 * Parses the shared argument shape of generator commands and turns a generator's result into the
 * front end's output and exit code. A command calls Parse_Generator_Args first, runs its
 * generator, then passes the GenResult to Report_Generated, which picks the stream and exit code
 * by status.
 */
#include "cli/generator_args.h"

#include <ostream>

namespace cli {

std::optional<GeneratorArgs> Parse_Generator_Args(std::string_view name, std::string_view usage,
                                                  std::span<const std::string_view> args, Io io,
                                                  std::string_view value_option) {
    GeneratorArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        if (arg == "--force") {
            parsed.force = true;
        } else if (!value_option.empty() && arg == value_option && i + 1 < args.size()) {
            parsed.value = std::string(args[++i]);
        } else if (arg.starts_with("--")) {
            io.err << name << ": unknown option '" << arg << "'\n";
            io.err << "usage: configurator-cli " << name << ' ' << usage << '\n';
            return std::nullopt;
        } else {
            parsed.operands.push_back(arg);
        }
    }
    // Exactly two non-empty operands are required: "a b c" or an empty operand prints the usage
    // line.
    if (parsed.operands.size() != 2 || parsed.operands[0].empty() || parsed.operands[1].empty()) {
        io.err << "usage: configurator-cli " << name << ' ' << usage << '\n';
        return std::nullopt;
    }
    return parsed;
}

int Report_Generated(const core::generators::GenResult& r, const core::lang::TextTable& texts,
                     int overwrite_text, Io io) {
    using Status = core::generators::GenResult::Status;
    switch (r.status) {
        case Status::Written:
            io.out << r.file.string() << '\n';
            // A written file still fails when the path cannot be printed on standard output.
            return io.out.good() ? kExitOk : kExitFailed;
        case Status::Kept:
            io.err << r.file.string() << ": " << texts[overwrite_text] << " (--force)\n";
            return kExitFailed;
        case Status::Refused:
            if (!r.file.empty()) {
                io.err << r.file.string() << ": ";
            }
            io.err << r.message << '\n';
            return kExitFailed;
        case Status::Failed:
            io.err << r.file.string() << ": " << r.message << '\n';
            return kExitFailed;
        case Status::Cancelled:
            // Cancelled prints nothing and ends with kExitFailed below.
            break;
    }
    return kExitFailed;
}

}  // namespace cli
