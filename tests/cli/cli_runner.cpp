/*
 * Runs a command-line program through the shell and collects its exit status, standard output and
 * standard error. popen reads only one stream, so standard error is redirected to a file in a
 * temporary folder, which is read once the process has ended.
 */
#include "cli_runner.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace test {

CliResult Run_Cli(const std::string& args) {
    return Run_Program(CLI_EXE, args);
}

CliResult Run_Program(const std::string& program, const std::string& args) {
    TempDir dir;
    const auto err_file = dir / "stderr";
    // args are pasted into the command unescaped, so callers quote paths themselves.
    const std::string command = program + " " + args + " 2>" + err_file.string();
    CliResult r{-1, {}, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    std::array<char, 65536> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        r.out.append(buf.data(), n);
    }
    const int status = ::pclose(pipe);
    // pclose waits for the child, so the stderr file is complete by the next line.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Read_File(err_file);
    return r;
}

}  // namespace test
