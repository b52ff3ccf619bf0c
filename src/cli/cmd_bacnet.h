#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// import-ede PROJECT_DIR EDE_FILE --device KEY [--read|--write] [--all | --object TYPE:INSTANCE
// ...]: appends EDE objects to the BACnet master rules as the window's import does.
int Import_Ede(std::span<const std::string_view> args, Io io);

}  // namespace cli
