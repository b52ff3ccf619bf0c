// Start-up time from process start to the wizard shown with every window created, beside a
// bare Qt program that creates as many dialogs, each with one table of the size of the real
// window's largest grid. Windows this build does not carry count on neither side. The two
// run in turn and the verdict is the median of the pair ratios, so that a machine whose speed
// drifts during the run (a shared one) moves both sides of each pair alike.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTargetRatio = 1.3;
constexpr int kPairs = 21;
constexpr const char* kBenchmark = "BM_StartupBesideBareQt";

// Runs the program to its end; its wall time in seconds.
double run(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

// The yardstick's command line: one argument per window, the size of its largest grid.
std::vector<std::string> yardstick(benchmark::State& state) {
    const auto windows = windows_created();
    std::vector<std::string> argv{BARE_QT_PROBE};
    int rows = 0;
    for (const auto& w : windows) {
        argv.push_back(std::to_string(w.rows) + 'x' + std::to_string(w.cols));
        rows += w.rows;
    }
    state.counters["windows"] = static_cast<double>(windows.size());
    state.counters["grid_rows"] = rows;
    return argv;
}

// Each iteration starts the configurator and the yardstick once, in turns of order; the
// iteration's time is the configurator's.
void BM_StartupBesideBareQt(benchmark::State& state) {
    const auto bare = yardstick(state);
    std::vector<double> startup;
    std::vector<double> bare_qt;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool startup_first = startup.size() % 2 == 0;
        double b = startup_first ? 0 : run(bare);
        const double a = run({STARTUP_PROBE});
        if (startup_first) {
            b = run(bare);
        }
        state.SetIterationTime(a);
        startup.push_back(a);
        bare_qt.push_back(b);
        ratios.push_back(a / b);
    }
    state.counters["startup_ms"] = median(startup) * 1e3;
    state.counters["bare_qt_ms"] = median(bare_qt) * 1e3;
    state.counters["ratio"] = median(ratios);
}

BENCHMARK(BM_StartupBesideBareQt)
    ->Iterations(kPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The console report, keeping the paired figures for the verdict.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.run_name.function_name == kBenchmark) {
                counters_ = r.counters;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Print_Ratio() const {
        if (!counters_.contains("ratio")) {
            return;
        }
        const double ratio = counters_.at("ratio");
        char line[200];
        std::snprintf(line, sizeof line,
                      "start-up %.1f ms, bare Qt yardstick %.1f ms (medians of %d runs each, "
                      "in turn), median ratio %.2f (target at most %.1f: %s)",
                      counters_.at("startup_ms").value, counters_.at("bare_qt_ms").value, kPairs,
                      ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "NOT met");
        GetOutputStream() << line << std::endl;
    }

private:
    benchmark::UserCounters counters_;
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
