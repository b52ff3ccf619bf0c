#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core::device {

// How a started program's run ended, as far as the caller waited for it.
struct Program_Run {
    enum class End {
        Not_Started,   // the program could not be started
        Exited,        // it ended by itself with `code`
        Killed,        // a signal (`code`) ended it
        Still_Running  // the wait ended first; it goes on
    };
    End end = End::Not_Started;
    int code = 0;
};

// Starts a program and waits for it to end, at most `limit`, calling `poll` every 10 ms so
// the caller can keep its window painted. At the limit the program is left running.
Program_Run Start_Program(const std::filesystem::path& program,
                          const std::vector<std::string>& args, std::chrono::milliseconds limit,
                          const std::function<void()>& poll);

}  // namespace core::device
