// Provisioning a fleet of 16 simulated converters (converter-sim on 127.0.35.1 .. 16), a few
// at a time, against the ideal: one device's time times 16 divided by the number of devices
// run at once. A ratio near 1 means the devices really overlap; the copy and the
// compilation of each device are included, as in a real run (loopback addresses need no echo
// check).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/mbus/sim_process.h"
#include "device/echo.h"
#include "device/fleet.h"
#include "lang/text_table.h"
#include "params/pargen.h"

namespace {

// Sixteen simulated devices. The same count sets the loop bounds, the CSV rows and the divisor's
// numerator in the ideal time.
constexpr int kDevices = 16;
// The MASTER file is 64 KiB of one repeated byte, written once per folder.
constexpr int kFirmwareSize = 64 * 1024;

std::string Ip(int n) {
    return "127.0.35." + std::to_string(n);
}

// A temporary tree named after the process id, so two runs at once do not share files. Plant holds
// a default ParGen.xml, MASTER holds the file, and work is the fleet's work folder.
struct Bench_Folder {
    std::filesystem::path root;
    Bench_Folder() {
        root =
            std::filesystem::temp_directory_path() / ("fleet_bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Plant");
        std::filesystem::create_directories(root / "MASTER");
        std::filesystem::create_directories(root / "work");
        std::ofstream(root / "MASTER" / "SimX9M31.sim", std::ios::binary)
            << std::string(kFirmwareSize, '\x5A');
        core::params::Save_ParGen(root / "Plant" / "ParGen.xml", core::params::ParGen::Defaults());
    }
    ~Bench_Folder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root, ec);
    }
};

// Builds a Fleet_Setup from the folder and times one Run_Fleet call on the steady clock. all_ok is
// only ever ANDed, so one failed device in any call leaves it false for the rest of the benchmark.
double Run_Seconds(const Bench_Folder& folder, const core::device::Fleet_List& list, int jobs,
                   const core::lang::TextTable& texts, core::device::EchoClient& echo,
                   bool& all_ok) {
    core::device::Fleet_Setup setup;
    setup.update.texts = &texts;
    setup.update.master = folder.root / "MASTER";
    setup.update.lock_folder = folder.root;
    setup.update.echo = &echo;
    setup.jobs = jobs;
    setup.work_folder = folder.root / "work";
    const auto start = std::chrono::steady_clock::now();
    const auto outcomes = core::device::Run_Fleet(folder.root / "Plant", list, setup);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& o : outcomes) {
        all_ok = all_ok && o.result == core::device::Device_Result::Ok;
    }
    return seconds;
}

// All sixteen simulators must be ready before anything is timed. On the first failure the
// benchmark skips, and the vector destroys those already started.
void BM_Fleet16(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<test::Sim_Process>> sims;
    for (int n = 1; n <= kDevices; ++n) {
        sims.push_back(std::make_unique<test::Sim_Process>(
            std::vector<std::string>{"--address", Ip(n), "--seconds", "600"}));
        if (!sims.back()->Ready()) {
            state.SkipWithError(("converter-sim did not start on " + Ip(n)).c_str());
            return;
        }
    }
    const Bench_Folder folder;
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    const auto echo = core::device::Make_System_Echo();
    std::string csv = "address,Ethernet_IP4\n";
    for (int n = 1; n <= kDevices; ++n) {
        csv += Ip(n) + "," + std::to_string(n) + "\n";
    }
    const auto fleet = core::device::Parse_Fleet_Csv(csv, "fleet.csv", texts);
    core::device::Fleet_List one;
    // A list holding only the first parsed device, used for the single-device time.
    one.devices = {fleet.devices.front()};

    double single = 0;
    double total = 0;
    bool all_ok = true;
    // The first device of a process pays for more than its own update.
    Run_Seconds(folder, one, 1, texts, *echo, all_ok);
    // Iterations(1) makes this loop run once, so single and total come from the same pass.
    for (auto _ : state) {
        single = Run_Seconds(folder, one, 1, texts, *echo, all_ok);
        total = Run_Seconds(folder, fleet, jobs, texts, *echo, all_ok);
        // Only the fleet run is reported as the iteration time; the single-device run is left out.
        state.SetIterationTime(total);
    }
    if (!all_ok) {
        state.SkipWithError("a device was not updated");
        return;
    }
    // For example, a single run of 2.0 s at 4 jobs gives 2.0 × 16 / 4 = 8.0 s. A fleet run of 10.0
    // s then gives a ratio of 1.25.
    const double ideal = single * kDevices / jobs;
    state.counters["one_device_s"] = single;
    state.counters["fleet_s"] = total;
    state.counters["ideal_s"] = ideal;
    state.counters["ratio"] = total / ideal;
    std::printf("fleet of %d, %d at a time: %.3f s; one device %.3f s; ideal %.3f s; ratio %.2f\n",
                kDevices, jobs, total, single, ideal, total / ideal);
}
// Arg(4) is the jobs value read through state.range(0), so four devices run at once.
BENCHMARK(BM_Fleet16)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
