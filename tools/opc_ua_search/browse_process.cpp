/*
 * Runs a child program with given text on its standard input and collects its standard output and
 * the end of its standard error, all under one deadline. Run_With_Input creates the three channels
 * and spawns the program with them as its standard streams. A single poll loop then feeds the
 * input and drains both outputs until both close, the deadline passes or the output grows too
 * large. Finally it reaps the child, killing it when the loop ended early or the child outlives
 * the deadline. Fd owns each descriptor, so every early return closes whatever was opened.
 */
#include "browse_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace opc_ua_search {

namespace {

// Output beyond this is a misbehaving program, not an answer.
constexpr std::size_t kMaxOutput = 64u << 20;
// Only the last 4096 bytes of standard error are kept; earlier bytes are dropped as more arrive.
constexpr std::size_t kErrTail = 4096;

// Owns one descriptor and closes it on destruction; Close may be called early and again because it
// resets to -1, and a -1 descriptor is also what makes the poll loop stop watching that channel.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::string errno_text(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

Process_Output Run_With_Input(const std::vector<std::string>& argv, const std::string& input,
                              std::chrono::milliseconds limit) {
    Process_Output result;
    // One absolute deadline covers the whole run, both the I/O loop and the final wait, so time
    // spent in the loop leaves less for the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;

    // Standard input is one end of a socket pair rather than a pipe: writing to it after the
    // program died then fails with EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE in the host.
    int in_pair[2];
    int out_pipe[2];
    int err_pipe[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
        result.error = errno_text("socketpair", errno);
        return result;
    }
    Fd in_parent(in_pair[0]), in_child(in_pair[1]);
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        result.error = errno_text("pipe", errno);
        return result;
    }
    Fd out_parent(out_pipe[0]), out_child(out_pipe[1]);
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        result.error = errno_text("pipe", errno);
        return result;
    }
    Fd err_parent(err_pipe[0]), err_child(err_pipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_child.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_child.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_child.Get(), STDERR_FILENO);
    // The child starts with default signal handling whatever the host set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawn_error =
        posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must close its copies of the child's ends: while it holds a writer of the output
    // pipes, they never report end of file, and the loop would run on to the deadline.
    in_child.Close();
    out_child.Close();
    err_child.Close();
    if (spawn_error != 0) {
        result.error = errno_text(argv[0].c_str(), spawn_error);
        return result;
    }
    result.started = true;

    std::size_t written = 0;
    // Empty input closes standard input at once, so the program sees end of file instead of
    // waiting for a request.
    if (input.empty()) {
        in_parent.Close();
    }
    std::array<char, 65536> buffer{};
    bool out_open = true;
    bool err_open = true;
    while (out_open || err_open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        std::array<pollfd, 3> fds{};
        nfds_t n = 0;
        // Only open descriptors are watched; a closed one reads -1 and is left out, so n shrinks
        // as channels close.
        const auto watch = [&](const Fd& fd, short events) {
            if (fd.Get() >= 0) {
                fds[n++] = pollfd{fd.Get(), events, 0};
            }
        };
        watch(out_parent, POLLIN);
        watch(err_parent, POLLIN);
        watch(in_parent, POLLOUT);
        const int ready = ::poll(fds.data(), n, static_cast<int>(left.count()));
        // An interrupted poll leaves ready negative, so the loop below is skipped and the time
        // left is recomputed on the next pass.
        if (ready < 0 && errno != EINTR) {
            result.error = errno_text("poll", errno);
            break;
        }
        for (nfds_t i = 0; i < n && ready > 0; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == in_parent.Get()) {
                const ssize_t w = ::send(in_parent.Get(), input.data() + written,
                                         input.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (w > 0) {
                    written += static_cast<std::size_t>(w);
                }
                // Closing tells the program that the request is complete.
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                    in_parent.Close();
                }
                continue;
            }
            const bool is_out = fds[i].fd == out_parent.Get();
            const ssize_t r = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            // Zero bytes means end of file; a read error other than EAGAIN or EINTR is handled the
            // same way and closes that channel.
            if (r <= 0) {
                (is_out ? out_open : err_open) = false;
                (is_out ? out_parent : err_parent).Close();
                continue;
            }
            if (is_out) {
                // The answer limit is 64 MiB (64 << 20 bytes). Passing it sets error and clears
                // both open flags, so the outer loop ends after this break, and the error leads to
                // the program being killed below.
                if (result.out.size() + static_cast<std::size_t>(r) > kMaxOutput) {
                    result.error = "the answer is too long";
                    out_open = err_open = false;
                    break;
                }
                result.out.append(buffer.data(), static_cast<std::size_t>(r));
            } else {
                result.err_tail.append(buffer.data(), static_cast<std::size_t>(r));
                // Example: with 4000 bytes kept and 500 just read, the size is 4500 > 4096, so the
                // first 404 bytes are erased and the last 4096 remain.
                if (result.err_tail.size() > kErrTail) {
                    result.err_tail.erase(0, result.err_tail.size() - kErrTail);
                }
            }
        }
    }

    int status = 0;
    // A program cut off by the deadline or by an error is killed at once; otherwise it gets the
    // remaining time to exit on its own.
    if (result.timed_out || !result.error.empty()) {
        ::kill(pid, SIGKILL);
    }
    // Output closed: the program is ending. Give it the rest of its time, then kill it.
    while (true) {
        // Polls with WNOHANG every 10 ms so the deadline can still be checked; a wait error other
        // than EINTR returns without setting an exit status.
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            break;
        }
        if (w < 0 && errno != EINTR) {
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ::usleep(10000);
    }
    // exit_status stays -1 when the child ended through a signal, including the SIGKILL sent
    // above.
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace opc_ua_search
