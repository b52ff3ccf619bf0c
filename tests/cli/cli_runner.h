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
// The same for a copy of it elsewhere (with an application folder of its own).
CliResult Run_Program(const std::string& program, const std::string& args);

}  // namespace test
