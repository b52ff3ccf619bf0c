#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// browse-opcua URL [--user NAME --password TEXT] [--security MODE] [--policy NAME]: browses an
// OPC UA server through the discovery library beside the executable and prints the variables
// found as JSON.
int Browse_OPC_UA(std::span<const std::string_view> args, Io io);

}  // namespace cli
