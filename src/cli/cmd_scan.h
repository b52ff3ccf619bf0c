#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// scan-mbus --address IP [...]: a wired scan through the converter's analyzer mode; the meters
// found with their records as JSON.
int Scan_MBus(std::span<const std::string_view> args, Io io);

// listen-wmbus --address IP --mode M --seconds N [...]: configures the converter's radio module,
// listens, installs the given keys and prints the meters heard as JSON.
int Listen_WMBus(std::span<const std::string_view> args, Io io);

}  // namespace cli
