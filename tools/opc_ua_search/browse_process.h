#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace opc_ua_search {

// What a program run by Run_With_Input left behind.
struct Process_Output {
    bool started = false;    // false: the program could not be started (see `error`)
    bool timed_out = false;  // killed at the deadline
    int exit_status = -1;    // -1 when it ended through a signal or never ran
    std::string out;         // standard output
    std::string err_tail;    // the end of standard error, for messages
    std::string error;
};

// Runs argv (argv[0] looked up in PATH, no shell) with `input` on its standard input, reading
// its standard output and error until it ends. A program still running at `limit` is killed,
// so the call never blocks longer than that.
Process_Output Run_With_Input(const std::vector<std::string>& argv, const std::string& input,
                              std::chrono::milliseconds limit);

}  // namespace opc_ua_search
