#pragma once

#include <span>
#include <string_view>

#include "cli/commands.h"

namespace cli {

// read-eds FILE: the identity, electronic key and usable connections of an EDS file as JSON,
// with the target configuration of every connection that names a configuration assembly.
int Read_Eds(std::span<const std::string_view> args, Io io);

// read-scl FILE: the model of the first IED of an SCL file as JSON.
int Read_Scl(std::span<const std::string_view> args, Io io);

}  // namespace cli
