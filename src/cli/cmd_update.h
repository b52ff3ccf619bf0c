#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// update PROJECT_DIR --address IP [--option NAME] [--no-readback]: compiles when the image is
// missing or out of date, then updates one device in this process; progress on standard
// error when that is a terminal, one JSON object on standard output at the end.
int Update(std::span<const std::string_view> args, Io io);

// provision PROJECT_DIR --devices FILE.csv [--jobs N] [--dry-run] [--log FILE] [--option NAME]
// [--no-readback]: one project, many devices, each with its own values; a table at the end.
int Provision(std::span<const std::string_view> args, Io io);

}  // namespace cli
