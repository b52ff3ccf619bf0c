#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core::device {

// Starts a program and waits for it to end, at most `limit`, calling `poll` every 10 ms so
// the caller can keep its window painted. Returns false when the program could not be
// started. At the limit the program is left running.
bool Start_Program(const std::filesystem::path& program, const std::vector<std::string>& args,
                   std::chrono::milliseconds limit, const std::function<void()>& poll);

}  // namespace core::device
