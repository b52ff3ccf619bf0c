// M-Bus decoding speed: nanoseconds per record over the wired sample frames, and wireless
// telegrams decrypted (mode 5 and mode 7) and decoded per second, each printed beside its
// baseline and the ratio to it. Figures are processor time of the benchmark's thread, which
// holds better than wall time on a machine shared with other work.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/hex.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hex(std::string_view text) {
    return core::Parse_Hex(text).value_or(Bytes{});
}

std::vector<Bytes> wired_frames() {
    std::vector<Bytes> frames;
    for (const auto& entry : std::filesystem::directory_iterator(MBUS_WIRED_DIR)) {
        if (entry.path().extension() == ".hex") {
            std::ifstream in(entry.path(), std::ios::binary);
            frames.push_back(hex(std::string(std::istreambuf_iterator<char>(in), {})));
        }
    }
    return frames;
}

// Processor time of the calling thread in nanoseconds.
double thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The common open-source M-Bus library (built with -O2) over the same frames: parsing each frame
// and decoding every record's function, unit and value texts, measured on this machine class.
constexpr double kReferenceNsPerRecord = 268;
// Wireless: decrypted and decoded telegrams per second on one core.
constexpr double kWirelessBaselinePerSecond = 1e6;

void BM_WiredRecords(benchmark::State& state) {
    const auto frames = wired_frames();
    std::int64_t records = 0;
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        for (const auto& frame : frames) {
            const auto decoded = core::mbus::Decode_Wired_Telegram(frame);
            records += static_cast<std::int64_t>(decoded->slave.List_Var.size());
            benchmark::DoNotOptimize(decoded);
        }
    }
    const double ns_per_record = (thread_cpu_ns() - start) / static_cast<double>(records);
    state.counters["records"] =
        static_cast<double>(records) / static_cast<double>(state.iterations());
    state.counters["ns/record"] = ns_per_record;
    state.counters["reference_ns/record"] = kReferenceNsPerRecord;
    state.counters["x_faster_than_reference"] = kReferenceNsPerRecord / ns_per_record;
}
BENCHMARK(BM_WiredRecords);

// Own telegrams under the all-zero key (the same as the core tests use).
constexpr const char* kMode5 =
    "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D0050";
constexpr const char* kMode7 =
    "33442D2C7856341201078C2075900F002C250100000000000000000000007A7500100710FAD7A0A8E91969997F98"
    "DE3BEAF635DB0050";

void BM_WirelessDecrypted(benchmark::State& state, const char* telegram) {
    using namespace core::mbus;
    const Bytes datagram = hex(telegram);
    wMBus_List list;
    const auto now = std::chrono::system_clock::now();
    Process_Datagram(list, datagram, TRadioModule::rmTelit, now);
    list[0].Enable_Key = true;
    std::int64_t telegrams = 0;
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        Process_Datagram(list, datagram, TRadioModule::rmTelit, now);
        if (list[0].Cripted) {
            state.SkipWithError("telegram not decrypted");
            break;
        }
        ++telegrams;
    }
    const double per_second = static_cast<double>(telegrams) * 1e9 / (thread_cpu_ns() - start);
    state.counters["telegrams/s"] = per_second;
    state.counters["baseline_telegrams/s"] = kWirelessBaselinePerSecond;
    state.counters["x_baseline"] = per_second / kWirelessBaselinePerSecond;
}
BENCHMARK_CAPTURE(BM_WirelessDecrypted, mode5, kMode5);
BENCHMARK_CAPTURE(BM_WirelessDecrypted, mode7, kMode7);

}  // namespace

BENCHMARK_MAIN();
