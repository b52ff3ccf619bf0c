#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// gsd PROJECT_DIR OUTPUT [--force]: writes the PROFIBUS GSD file of a project with the rules of
// the wizard's step; an existing file is replaced only with --force.
int Gsd(std::span<const std::string_view> args, Io io);

}  // namespace cli
