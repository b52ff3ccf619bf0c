#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// check PROJECT_DIR: loads every project file that has a check and exists, as its window loads
// it, runs the check of the window's OK and prints the first failure of each file.
int Check(std::span<const std::string_view> args, Io io);

}  // namespace cli
