// Opening the device tree of the IEC 61850 client window on a large SCD (about 8 MiB, built
// from a public sample; one IED with thousands of logical nodes): from handing the device to
// the tree until its first level (device and expanded logical devices) is painted. Target:
// under 100 ms of processor time. Printed beside it: the same view painting an empty tree, and
// reading the file.
#include <benchmark/benchmark.h>

#include <time.h>
#include <QApplication>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "large_scd.h"
#include "readers/scl_reader.h"
#include "rules/iec61850_tree.h"

namespace {

namespace fs = std::filesystem;
namespace rd = core::readers;

constexpr double kTargetMs = 100.0;

// Processor time of the calling thread: on a machine shared with other work it holds better
// than wall time.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Shows the device as the window does when it is picked in the device list.
void open_tree(QTreeView& view, gui::IEC_Tree_Model& model, rd::TIEC_Device* device) {
    model.Set_Device(device);
    if (device != nullptr) {
        const QModelIndex top = model.index(0, 0);
        view.expand(top);
        for (int r = 0; r < model.rowCount(top); ++r) {
            view.expand(model.index(r, 0, top));
        }
    }
    benchmark::DoNotOptimize(view.grab());
}

void BM_OpenTreeFirstLevel(benchmark::State& state) {
    const fs::path& file = bench::large_files().big_ied;
    if (file.empty()) {
        std::printf("skipped: the SCL sample %s is missing\n", bench::kSample.c_str());
        state.SkipWithError("SCL sample missing");
        return;
    }
    const auto read_start = std::chrono::steady_clock::now();
    rd::TIEC_Device device;
    if (rd::Read_IEC_Device(device, file)) {
        state.SkipWithError("the large SCD could not be read");
        return;
    }
    const double read_ms = ms_since(read_start);

    QTreeView view;
    view.setUniformRowHeights(true);
    view.setHeaderHidden(true);
    view.resize(300, 420);
    gui::IEC_Tree_Model model(&view);
    view.setModel(&model);
    view.show();

    double empty_ms = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        open_tree(view, model, nullptr);
        empty_ms = std::min(empty_ms, ms_since(start));
    }
    double worst_ms = 0;
    double worst_cpu_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = thread_cpu_ms();
        open_tree(view, model, &device);
        worst_cpu_ms = std::max(worst_cpu_ms, thread_cpu_ms() - cpu);
        worst_ms = std::max(worst_ms, ms_since(start));
        state.PauseTiming();
        open_tree(view, model, nullptr);
        state.ResumeTiming();
    }
    std::size_t lns = 0;
    for (const auto& ld : device.List_LDevice) {
        lns += ld->List_LN.size();
    }
    open_tree(view, model, &device);
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
    state.counters["logical_nodes"] = static_cast<double>(lns);
    state.counters["tree_nodes_made"] = static_cast<double>(model.Node_Count());
    state.counters["worst_ms"] = worst_ms;
    state.counters["worst_cpu_ms"] = worst_cpu_ms;
    state.counters["target_ms"] = kTargetMs;
    state.counters["empty_tree_ms"] = empty_ms;
    state.counters["read_file_ms"] = read_ms;
    // The processor time decides: wall time on a shared machine includes waiting for a core.
    state.SetLabel(worst_cpu_ms < kTargetMs ? "within target" : "OVER TARGET");
}

BENCHMARK(BM_OpenTreeFirstLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
