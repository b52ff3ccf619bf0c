/*
 * Runs the GSDML, EDS, MIB and EDE generators from command-line arguments. Each command parses
 * PROJECT_DIR, an output operand and --force through Parse_Generator_Args. It then builds the
 * generator's questions so that the output name is fixed and an existing file is replaced only
 * when --force was given. The result goes to Report_Generated together with that generator's
 * overwrite text. GSDML alone composes its file name from --user-part and the generation stamp and
 * places it inside the output folder.
 */
#include "cli/cmd_generators.h"

#include <filesystem>
#include <string>

#include "cli/cli_text_table.h"
#include "cli/generator_args.h"
#include "generators/ede.h"
#include "generators/eds.h"
#include "generators/gsd.h"
#include "generators/gsdml.h"
#include "generators/mib.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
namespace gen = core::generators;

// The questions of a command: the name is OUTPUT, an existing file is replaced only with --force.
gen::GenQuestions questions(const std::string& output, bool force) {
    // Both lambdas copy their values, so the questions stay valid after the arguments go; the
    // overwrite answer ignores which path it is asked about.
    return {[output] { return output; }, [force](const fs::path&) { return force; }};
}

}  // namespace

int Gsdml(std::span<const std::string_view> args, Io io) {
    const auto parsed = Parse_Generator_Args(
        "gsdml", "PROJECT_DIR OUTPUT_DIR [--user-part TEXT] [--force]", args, io, "--user-part");
    if (!parsed) {
        return kExitUsage;
    }
    const auto texts = Text_Table();
    // A missing --user-part gives an empty user part to the name composer.
    const std::string name =
        gen::Gsdml_File_Name(parsed->value.value_or(std::string()), gen::Generation_Stamp());
    // The step's dialog only chooses the folder; any file name in it does.
    const auto in_folder = (fs::path(parsed->operands[1]) / name).string();
    const auto r = gen::Generate_Gsdml(fs::path(parsed->operands[0]), name, texts,
                                       questions(in_folder, parsed->force));
    return Report_Generated(r, texts, gen::kTextGsdmlOverwrite, io);
}

int Eds(std::span<const std::string_view> args, Io io) {
    const auto parsed = Parse_Generator_Args("eds", "PROJECT_DIR OUTPUT [--force]", args, io);
    if (!parsed) {
        return kExitUsage;
    }
    const auto texts = Text_Table();
    // EDS and EDE take the generation stamp as a separate argument, while MIB below gets none.
    const auto r = gen::Generate_Eds(fs::path(parsed->operands[0]), texts,
                                     questions(std::string(parsed->operands[1]), parsed->force),
                                     gen::Generation_Stamp());
    return Report_Generated(r, texts, gen::kTextGsdOverwrite, io);
}

int Mib(std::span<const std::string_view> args, Io io) {
    const auto parsed = Parse_Generator_Args("mib", "PROJECT_DIR OUTPUT [--force]", args, io);
    if (!parsed) {
        return kExitUsage;
    }
    const auto texts = Text_Table();
    const auto r = gen::Generate_Mib(fs::path(parsed->operands[0]), texts,
                                     questions(std::string(parsed->operands[1]), parsed->force));
    return Report_Generated(r, texts, gen::kTextMibOverwrite, io);
}

int Ede(std::span<const std::string_view> args, Io io) {
    const auto parsed = Parse_Generator_Args("ede", "PROJECT_DIR OUTPUT [--force]", args, io);
    if (!parsed) {
        return kExitUsage;
    }
    const auto texts = Text_Table();
    const auto r = gen::Generate_Ede(fs::path(parsed->operands[0]), texts,
                                     questions(std::string(parsed->operands[1]), parsed->force),
                                     gen::Generation_Stamp());
    return Report_Generated(r, texts, gen::kTextEdeOverwrite, io);
}

}  // namespace cli
