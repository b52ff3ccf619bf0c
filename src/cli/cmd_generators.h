#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// The description-file commands. Each runs its generator with the rules of the wizard's step;
// an existing output is replaced only with --force, and dates follow SOURCE_DATE_EPOCH when set.

// gsdml PROJECT_DIR OUTPUT_DIR [--user-part TEXT] [--force]: composes the GSDML file name as the
// file-name window does and writes the file into OUTPUT_DIR.
int Gsdml(std::span<const std::string_view> args, Io io);
// eds PROJECT_DIR OUTPUT [--force]
int Eds(std::span<const std::string_view> args, Io io);
// mib PROJECT_DIR OUTPUT [--force]
int Mib(std::span<const std::string_view> args, Io io);
// ede PROJECT_DIR OUTPUT [--force]: ".csv" appended unless OUTPUT ends so.
int Ede(std::span<const std::string_view> args, Io io);

}  // namespace cli
