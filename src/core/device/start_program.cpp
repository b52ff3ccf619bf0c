/*
 * Starts a program with posix_spawn, passing `program` as path and argv[0] with the args after it
 * and this process's environment, then polls it with non-blocking waitpid every 10 ms until it
 * ends or `limit` passes.
 */
#include "device/start_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace core::device {

Program_Run Start_Program(const std::filesystem::path& program,
                          const std::vector<std::string>& args, std::chrono::milliseconds limit,
                          const std::function<void()>& poll) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The path is used as given, not searched in PATH; a spawn failure returns the default,
    // Not_Started.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFSIGNALED(status)) {
                return {Program_Run::End::Killed, WTERMSIG(status)};
            }
            return {Program_Run::End::Exited, WEXITSTATUS(status)};
        }
        if (poll) {
            poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: it goes on; a thread reaps it once it ends.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return {Program_Run::End::Still_Running, 0};
}

}  // namespace core::device
