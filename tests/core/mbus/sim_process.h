#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

#if defined(SIM_EXE)
inline std::string Sim_Exe() {
    return SIM_EXE;
}
#elif defined(CLI_EXE)
// Every program of the build lands in the same folder.
inline std::string Sim_Exe() {
    const std::string cli = CLI_EXE;
    return cli.substr(0, cli.rfind('/') + 1) + "converter-sim";
}
#endif

// The simulated converter run by a test: started on its own loopback address, ready once it
// says so; its standard output is kept for the test to read. Stopped by the destructor.
class Sim_Process {
public:
    explicit Sim_Process(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string exe = Sim_Exe();
        std::vector<std::string> all = {exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The simulator must not outlive a test that dies.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(127);
            }
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        // Read all the time: a full pipe would stall the simulator in the middle of a scan.
        reader_ = std::thread([this] {
            char buf[4096];
            for (;;) {
                const auto n = read(fd_, buf, sizeof buf);
                if (n <= 0) {
                    return;
                }
                std::lock_guard lock(mutex_);
                output_.append(buf, static_cast<std::size_t>(n));
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                if (output_.find("ready\n") != std::string::npos) {
                    ready_ = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Sim_Process() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Sim_Process(const Sim_Process&) = delete;
    Sim_Process& operator=(const Sim_Process&) = delete;

    bool Ready() const { return ready_; }

    // Everything printed so far, after waiting `settle` for lines still on their way.
    std::string Output(std::chrono::milliseconds settle = std::chrono::milliseconds(100)) {
        std::this_thread::sleep_for(settle);
        std::lock_guard lock(mutex_);
        return output_;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ready_ = false;
    std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

// Occurrences of `needle` in `text`.
inline int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace test
