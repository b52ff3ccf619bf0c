// A primary M-Bus search over all 251 addresses with 5 meters on the simulated converter, at
// the real clock, beside the least time its pauses and passes allow when every frame is answered
// at once. Starts converter-sim on 127.0.13.1. Also how soon a meter is reported after its last
// answer, against an answering peer of its own on 127.0.13.2.
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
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

// A converter of the benchmark's own that answers the analyzer commands and a REQ_UD2 to
// address 0 with one telegram, and notes when that answer left.
class Answering_Peer {
public:
    explicit Answering_Peer(const std::string& ip)
        : socket_(io_, asio::ip::udp::endpoint(asio::ip::make_address_v4(ip), kAnalyzerPort)) {
        receive();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Answering_Peer() {
        io_.stop();
        thread_.join();
    }
    std::chrono::steady_clock::time_point Answered() const { return answered_.load(); }

private:
    void receive() {
        socket_.async_receive_from(
            asio::buffer(buffer_), from_, [this](const asio::error_code& ec, std::size_t n) {
                if (ec) {
                    return;
                }
                const std::string text(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
                std::string answer = std::string(kNoSlave);
                if (text == kEnableAnalyzer) {
                    answer = kAnalyzerEnabled;
                } else if (text.starts_with(kSetBaudPrefix)) {
                    answer = kBaudDone;
                } else if (text == kDisableAnalyzer) {
                    answer = kAnalyzerDisabled;
                } else if (n == 5 && buffer_[0] == 0x10 && buffer_[2] == 0x00) {
                    answer = telegram();
                    answered_ = std::chrono::steady_clock::now();
                }
                asio::error_code send_error;
                socket_.send_to(asio::buffer(answer), from_, 0, send_error);
                receive();
            });
    }
    // Address 0, identification 12345678, one BCD volume record.
    static std::string telegram() {
        const std::uint8_t body[] = {0x08, 0x00, 0x72, 0x78, 0x56, 0x34, 0x12,
                                     0x96, 0x15, 0x01, 0x07, 0x01, 0x00, 0x00,
                                     0x00, 0x0C, 0x13, 0x11, 0x00, 0x00, 0x00};
        std::string t = {0x68, static_cast<char>(sizeof body), static_cast<char>(sizeof body),
                         0x68};
        std::uint8_t sum = 0;
        for (const auto b : body) {
            t.push_back(static_cast<char>(b));
            sum = static_cast<std::uint8_t>(sum + b);
        }
        t.push_back(static_cast<char>(sum));
        t.push_back(0x16);
        return t;
    }

    asio::io_context io_;
    asio::ip::udp::socket socket_;
    std::array<std::uint8_t, 4096> buffer_{};
    asio::ip::udp::endpoint from_;
    std::atomic<std::chrono::steady_clock::time_point> answered_{};
    std::thread thread_;
};

// How long after a meter's last answer the scan reports it (the report that the scan window
// shows as the meter's line), at the real clock, beside the 100 ms the window may take.
void BM_MeterReportedAfterItsLastAnswer(benchmark::State& state) {
    Answering_Peer peer("127.0.13.2");
    double worst_ms = 0;
    for (auto _ : state) {
        Scanned_Meters lists;
        TMBusScanDecode engine(lists);
        std::atomic<std::int64_t> latency_us{-1};
        engine.Event_Run().Set();
        engine.Start_Scan(
            TScanType::saPrimaryAddress, TSelectHard::shEthernet,
            [&](int kind, std::uint32_t id, int found, int) {
                if (kind == 2 && id == 0 && found == 1) {
                    latency_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - peer.Answered())
                                     .count();
                    engine.Stop_Scan();
                }
            },
            false, 0, false, 1, false, false, 1, 2400, "127.0.13.2");
        while (engine.FInScan()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double ms = static_cast<double>(latency_us.load()) / 1000.0;
        state.SetIterationTime(ms / 1000.0);
        worst_ms = std::max(worst_ms, ms);
    }
    state.counters["worst_ms"] = worst_ms;
    state.counters["baseline_ms"] = 100;
}
BENCHMARK(BM_MeterReportedAfterItsLastAnswer)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
