// Reading a large SCD file: the SCL reader beside a bare pugixml load of the same file, time per
// read (reading and freeing the model) and peak memory with bytes per modelled attribute, in
// one run. The large files are built from a public sample: one with
// the sample's IEDs repeated (the reader models only the first), one whose first IED holds the
// sample's logical devices many times over (the reader models all of them).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "large_scd.h"
#include "readers/scl_reader.h"

namespace {

namespace fs = std::filesystem;
using bench::large_files;
using bench::LargeFiles;

// Peak resident memory of one read, in MiB: this program runs itself in "--peak" mode, so the
// figure is that of a fresh process, less that of a fresh process that reads nothing.
long child_peak_kib(const std::string& mode, const fs::path& file) {
    static const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string command =
        "'" + self.string() + "' --peak " + mode + " '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    long kib = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%ld", &kib) != 1) {
        kib = 0;
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return kib;
}

double peak_mib(const std::string& mode, const fs::path& file) {
    return static_cast<double>(child_peak_kib(mode, file) - child_peak_kib("idle", file)) / 1024.0;
}

// High-water mark of this process's resident memory in KiB.
long own_peak_kib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kib;
}

std::size_t count_attributes(const std::vector<std::unique_ptr<core::readers::TIEC_DA>>& list) {
    std::size_t n = list.size();
    for (const auto& da : list) {
        n += count_attributes(da->List_DA);
    }
    return n;
}

std::size_t count_attributes(const core::readers::TIEC_DO& d) {
    std::size_t n = count_attributes(d.List_DA);
    for (const auto& child : d.List_DO) {
        n += count_attributes(*child);
    }
    return n;
}

struct ModelSize {
    std::size_t logical_nodes = 0;
    std::size_t attributes = 0;
};

void read_scl(const fs::path& file, ModelSize* size) {
    core::readers::TIEC_Device device;
    if (core::readers::Read_IEC_Device(device, file)) {
        std::abort();
    }
    if (size != nullptr) {
        *size = {};
        for (const auto& ld : device.List_LDevice) {
            size->logical_nodes += ld->List_LN.size();
            for (const auto& ln : ld->List_LN) {
                for (const auto& d : ln->List_DO) {
                    size->attributes += count_attributes(*d);
                }
            }
        }
    }
    benchmark::DoNotOptimize(device);
}

void bare_load(const fs::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) {
        std::abort();
    }
    benchmark::DoNotOptimize(doc);
}

const fs::path* pick(benchmark::State& state) {
    const LargeFiles& files = large_files();
    if (files.many_ieds.empty()) {
        state.SkipWithError("SCL sample missing");
        return nullptr;
    }
    return state.range(0) == 0 ? &files.many_ieds : &files.big_ied;
}

void set_common(benchmark::State& state, const fs::path& file, double peak) {
    const double size = static_cast<double>(fs::file_size(file));
    state.counters["file_MiB"] = size / (1 << 20);
    state.counters["peak_MiB"] = peak;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetLabel(file.filename().string());
}

// Processor time of the calling thread in milliseconds: on a machine shared with other work it
// holds better than wall time.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The baseline beside the reader's figures: the best of a few bare pugixml loads of the file.
struct Bare {
    double wall_ms = 0;
    double cpu_ms = 0;
};

Bare bare_baseline(const fs::path& file) {
    Bare best{1e300, 1e300};
    for (int i = 0; i < 5; ++i) {
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = thread_cpu_ms();
        bare_load(file);
        best.cpu_ms = std::min(best.cpu_ms, thread_cpu_ms() - cpu);
        best.wall_ms = std::min(best.wall_ms, std::chrono::duration<double, std::milli>(
                                                  std::chrono::steady_clock::now() - wall)
                                                  .count());
    }
    return best;
}

void BM_SclReader(benchmark::State& state) {
    const fs::path* file = pick(state);
    if (file == nullptr) {
        return;
    }
    const double peak = peak_mib("reader", *file);
    const double bare_peak = peak_mib("bare", *file);
    const Bare bare = bare_baseline(*file);
    double cpu_ms = 1e300;
    for (auto _ : state) {
        const double cpu = thread_cpu_ms();
        read_scl(*file, nullptr);
        cpu_ms = std::min(cpu_ms, thread_cpu_ms() - cpu);
    }
    ModelSize model;
    read_scl(*file, &model);
    set_common(state, *file, peak);
    const double attributes = static_cast<double>(model.attributes);
    state.counters["logical_nodes"] = static_cast<double>(model.logical_nodes);
    state.counters["attributes"] = attributes;
    state.counters["read_cpu_ms"] = cpu_ms;
    state.counters["bare_pugixml_cpu_ms"] = bare.cpu_ms;
    state.counters["bare_pugixml_wall_ms"] = bare.wall_ms;
    state.counters["x_bare_pugixml_cpu"] = cpu_ms / bare.cpu_ms;
    state.counters["bare_pugixml_peak_MiB"] = bare_peak;
    if (attributes > 0) {
        // The whole peak, document included, and the model's share above a bare load.
        state.counters["peak_bytes/attribute"] = peak * (1 << 20) / attributes;
        state.counters["model_bytes/attribute"] = (peak - bare_peak) * (1 << 20) / attributes;
    }
}

void BM_BarePugixmlLoad(benchmark::State& state) {
    const fs::path* file = pick(state);
    if (file == nullptr) {
        return;
    }
    const double peak = peak_mib("bare", *file);
    for (auto _ : state) {
        bare_load(*file);
    }
    set_common(state, *file, peak);
}

// Argument 0: many IEDs; 1: one IED with many logical devices.
BENCHMARK(BM_SclReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePugixmlLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--peak") {
        const std::string_view mode = argv[2];
        if (mode == "reader") {
            read_scl(argv[3], nullptr);
        } else if (mode == "bare") {
            bare_load(argv[3]);
        }
        std::printf("%ld\n", own_peak_kib());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
