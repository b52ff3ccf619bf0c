// A primary M-Bus search over all 251 addresses with 5 meters on the simulated converter, at
// the real clock, beside the least time its pauses and passes allow when every frame is answered
// at once. Starts converter-sim on 127.0.13.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/core/mbus/sim_process.h"
#include "mbus/scan_engine.h"

namespace {

using namespace core::mbus;

constexpr int kMeters = 5;
constexpr std::uint32_t kPass = 40;

// The least time of a primary search whose frames are all answered at once: every state takes
// one pass, the SND_NKE to all and each REQ_UD2 add their pause.
double floor_seconds(int addresses, int telegrams) {
    const int startup_passes = 6;  // start, enable wait, baud, its wait, search start, its wait
    const int per_address = 3;     // next address, REQ_UD2, its wait
    const int closing = 5;         // next address past 250, closing, disable, its wait, finish
    const double passes =
        startup_passes + per_address * addresses + 2 * (telegrams - kMeters) + closing;
    const double pauses = 1 + addresses + (telegrams - kMeters);
    return (passes * kPass + pauses * kPrimaryPause) / 1000.0;
}

// The same search when no address answers and every REQ_UD2 waits out its time-out at 2400 baud.
double silent_bus_seconds(int addresses) {
    return addresses * (kPrimaryPause + Telegram_Timeout(2400, 0) + 3 * kPass) / 1000.0;
}

void BM_PrimarySearch251With5Meters(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "mbus_scan_bench_meters.json";
    {
        std::ofstream out(file);
        out << "{\"meters\": [";
        for (int i = 0; i < kMeters; ++i) {
            out << (i ? ", " : "") << "{\"primary\": " << 10 + 40 * i << ", \"id\": \"1000000" << i
                << "\", \"manufacturer\": \"ELV\", \"telegrams\": [\"0C 13 11 00 00 00\"]}";
        }
        out << "]}";
    }
    test::Sim_Process sim({"--address", "127.0.13.1", "--boot-port", "0", "--meters", file});
    if (!sim.Ready()) {
        state.SkipWithError("converter-sim did not start");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        Scanned_Meters lists;
        TMBusScanDecode engine(lists);
        engine.Event_Run().Set();
        const auto start = std::chrono::steady_clock::now();
        engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, {}, false, 0, false,
                          3, false, false, 1, 2400, "127.0.13.1");
        while (engine.FInScan()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        found = lists.Wired().size();
    }
    std::filesystem::remove(file);
    state.counters["meters_found"] = static_cast<double>(found);
    state.counters["floor_s"] = floor_seconds(251, kMeters);
    state.counters["silent_bus_s"] = silent_bus_seconds(251);
}
BENCHMARK(BM_PrimarySearch251With5Meters)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
