#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// decode-mbus HEX: one wired long-frame answer, its fixed header and decoded records as JSON.
int Decode_MBus(std::span<const std::string_view> args, Io io);

// decode-wmbus HEX [--key HEX] [--module telit|radiocrafts]: one datagram as the radio module
// delivers it (RSSI byte last), its addresses and decoded records as JSON.
int Decode_WMBus(std::span<const std::string_view> args, Io io);

}  // namespace cli
