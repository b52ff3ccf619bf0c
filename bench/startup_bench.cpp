// Start-up time from process start to the wizard shown with every window created, beside a
// bare Qt program that creates as many dialogs, each with one table of the size of the real
// window's largest grid. Windows this build does not carry count on neither side.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTargetRatio = 1.3;
constexpr const char* kStartup = "BM_ConfiguratorStartup";
constexpr const char* kYardstick = "BM_BareQtStartup";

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

struct Window {
    int rows = 0;
    int cols = 0;
};

// The windows the configurator creates, with their largest grids, as its probe reports them.
std::vector<Window> windows_created() {
    FILE* pipe = ::popen(STARTUP_PROBE " --grids", "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot start " STARTUP_PROBE);
    }
    std::vector<Window> windows;
    char name[128];
    Window w;
    while (std::fscanf(pipe, "%127s %d %d", name, &w.rows, &w.cols) == 3) {
        windows.push_back(w);
    }
    if (::pclose(pipe) != 0 || windows.empty()) {
        throw std::runtime_error(STARTUP_PROBE " --grids failed");
    }
    return windows;
}

void BM_ConfiguratorStartup(benchmark::State& state) {
    for (auto _ : state) {
        run({STARTUP_PROBE});
    }
}

void BM_BareQtStartup(benchmark::State& state) {
    // Asked once: the benchmark library calls this function several times.
    static const auto windows = windows_created();
    std::vector<std::string> argv{BARE_QT_PROBE};
    int rows = 0;
    for (const auto& w : windows) {
        argv.push_back(std::to_string(w.rows) + 'x' + std::to_string(w.cols));
        rows += w.rows;
    }
    state.counters["windows"] = static_cast<double>(windows.size());
    state.counters["grid_rows"] = rows;
    for (auto _ : state) {
        run(argv);
    }
}

BENCHMARK(BM_ConfiguratorStartup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQtStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, keeping each benchmark's mean real time for the comparison.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                ms_[r.run_name.function_name] =
                    r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Print_Ratio() const {
        if (!ms_.contains(kStartup) || !ms_.contains(kYardstick)) {
            return;
        }
        const double ratio = ms_.at(kStartup) / ms_.at(kYardstick);
        char line[160];
        std::snprintf(line, sizeof line,
                      "start-up %.1f ms, bare Qt yardstick %.1f ms, ratio %.2f (target at most "
                      "%.1f: %s)",
                      ms_.at(kStartup), ms_.at(kYardstick), ratio, kTargetRatio,
                      ratio <= kTargetRatio ? "met" : "NOT met");
        GetOutputStream() << line << std::endl;
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    // Without a display the probes draw offscreen.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratio();
    benchmark::Shutdown();
    return 0;
}
