/*
 * Runs the PROFIBUS GSD generator for the gsd command. The output operand is the answer to the
 * file-name question, and --force alone decides whether an existing file is replaced.
 */
#include "cli/cmd_gsd.h"

#include <filesystem>
#include <string>

#include "cli/cli_text_table.h"
#include "cli/generator_args.h"
#include "generators/gsd.h"

namespace cli {

int Gsd(std::span<const std::string_view> args, Io io) {
    const auto parsed = Parse_Generator_Args("gsd", "PROJECT_DIR OUTPUT [--force]", args, io);
    if (!parsed) {
        return kExitUsage;
    }
    const auto texts = Text_Table();
    const std::string output(parsed->operands[1]);
    // The name lambda captures output by reference, so ask is valid only while this call runs,
    // which covers Generate_Gsd below.
    const core::generators::GsdQuestions ask{
        [&output] { return output; },
        [force = parsed->force](const std::filesystem::path&) { return force; }};
    const auto r =
        core::generators::Generate_Gsd(std::filesystem::path(parsed->operands[0]), texts, ask);
    return Report_Generated(r, texts, core::generators::kTextGsdOverwrite, io);
}

}  // namespace cli
