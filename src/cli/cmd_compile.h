#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// compile PROJECT_DIR: the payload check of step 5, then bin/bank1.bin and bin/bank2.bin.
int Compile(std::span<const std::string_view> args, Io io);

}  // namespace cli
