#pragma once

#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace cli {

// Exit codes of configurator-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Io {
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the command name
    std::string_view summary;  // one line for --help
    int (*run)(std::span<const std::string_view> args, Io io);
};

// Every command of the headless front end, in the order --help lists them.
const std::vector<Command>& Commands();

// Runs the command line (arguments after the program name).
int Run(std::span<const std::string_view> args, Io io);

}  // namespace cli
