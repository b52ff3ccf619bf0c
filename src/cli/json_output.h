#pragma once

#include <nlohmann/json.hpp>

#include "cli/commands.h"

namespace cli {

// Prints a command's JSON answer on standard output. Texts taken from files, telegrams or
// servers may hold bytes that are not UTF-8 (a Latin-1 EDS name, a file name in another
// encoding): each invalid sequence is printed as U+FFFD, so that the output stays valid JSON
// and the command never dies on it. kExitFailed when the output could not be written.
int Print_Json(const nlohmann::ordered_json& json, Io io);

}  // namespace cli
