#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A program run by a test, its standard output and error read through one pipe. The
// destructor kills it if it still runs.
class Child_Process {
public:
    explicit Child_Process(const std::vector<std::string>& argv);
    ~Child_Process();
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    // The next output line, or nothing when none came within `timeout` (or at end of output).
    std::optional<std::string> Read_Line(std::chrono::milliseconds timeout);
    // Everything up to the end of output or the time-out, including lines not yet read.
    std::string Read_Rest(std::chrono::milliseconds timeout);
    // The exit status, or nothing when it still runs after `timeout` (-1: killed by a signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int signal);

private:
    bool Fill(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace test
