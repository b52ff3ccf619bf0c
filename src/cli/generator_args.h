#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "generators/output.h"
#include "lang/text_table.h"

namespace cli {

// The arguments of a generator command: two operands, --force, and (where allowed) one option
// with a value.
struct GeneratorArgs {
    std::vector<std::string_view> operands;
    bool force = false;
    std::optional<std::string> value;  // of `value_option`
};

// Parses `args`; on bad usage prints the usage line and gives nothing.
std::optional<GeneratorArgs> Parse_Generator_Args(std::string_view name, std::string_view usage,
                                                  std::span<const std::string_view> args, Io io,
                                                  std::string_view value_option = {});

// Prints the outcome of a generator run and gives the exit status: the written file's path on
// standard output; a kept file, a refusal or a failed write on standard error.
int Report_Generated(const core::generators::GenResult& r, const core::lang::TextTable& texts,
                     int overwrite_text, Io io);

}  // namespace cli
