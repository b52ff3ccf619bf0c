/*
 * Starts a program with posix_spawn and reads its stdout and stderr merged through one pipe.
 * Read_Line and Read_Rest pull chunks into buffer_ through Fill until a deadline. Signal and Wait
 * manage the process, and status_ holds its exit code once Wait has reaped it, after which Signal
 * does nothing. The destructor kills and reaps a child that Wait has not reaped.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace test {

Child_Process::Child_Process(const std::vector<std::string>& argv) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs spawned later; the dup2 copies onto 1 and 2 do not
    // carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_fd_ = fds[0];
    if (rc != 0) {
        ::close(out_fd_);
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

// Kills with SIGKILL and reaps unless Wait already recorded an exit, so no child outlives the
// object.
Child_Process::~Child_Process() {
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ::close(out_fd_);
}

// Returns false once the deadline has passed, or on poll timeout or error, end of file or a read
// error; it returns true only when a chunk was appended.
bool Child_Process::Fill(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd p{out_fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char chunk[4096];
    const auto n = ::read(out_fd_, chunk, sizeof chunk);
    if (n <= 0) {
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> Child_Process::Read_Line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto eol = buffer_.find('\n');
        if (eol != std::string::npos) {
            auto line = buffer_.substr(0, eol);
            // The line is returned without its newline; a last line without one stays buffered
            // until Read_Rest.
            buffer_.erase(0, eol + 1);
            return line;
        }
        if (!Fill(deadline)) {
            return std::nullopt;
        }
    }
}

std::string Child_Process::Read_Rest(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Fill(deadline)) {
    }
    // Returns everything buffered, including what Read_Line left, and empties the buffer.
    return std::exchange(buffer_, {});
}

std::optional<int> Child_Process::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const auto rc = ::waitpid(pid_, &status, WNOHANG);
        if (rc == pid_) {
            // A child ended by a signal is recorded as -1.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        } else {
            // Polls every 5 ms until the child exits or the deadline passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

void Child_Process::Signal(int signal) {
    if (!status_) {
        ::kill(pid_, signal);
    }
}

}  // namespace test
