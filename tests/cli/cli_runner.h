#pragma once

#include <string>

namespace test {

struct CliResult {
    int status;       // exit status, -1 when the process did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the built configurator-cli with `args` (a shell-quoted argument string).
CliResult Run_Cli(const std::string& args);

}  // namespace test
