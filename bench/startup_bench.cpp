// Start-up time from process start to the wizard shown with every window created, beside a
// bare Qt program that creates as many empty dialogs.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

void run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + " failed");
    }
}

int windows_created() {
    FILE* pipe = ::popen(STARTUP_PROBE, "r");
    int count = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%d", &count) != 1) {
        count = 1;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return count;
}

void BM_ConfiguratorStartup(benchmark::State& state) {
    for (auto _ : state) {
        run({STARTUP_PROBE});
    }
}

void BM_BareQtStartup(benchmark::State& state) {
    const int count = windows_created();
    state.counters["windows"] = count;
    for (auto _ : state) {
        run({BARE_QT_PROBE, std::to_string(count)});
    }
}

BENCHMARK(BM_ConfiguratorStartup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQtStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Without a display the probes draw offscreen.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
