// update and provision against converter-sim instances on 127.0.34.x (the boot loader's usual
// port 2008 on each address). The command runs from a copy of configurator-cli in a folder of
// the test's own, with the firmware file in its MASTER folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../core/mbus/sim_process.h"
#include "cli_runner.h"
#include "device/sparse_memory.h"
#include "params/pargen.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Values = std::map<std::string, std::string>;

// Copies the characters byte for byte, so file contents can be compared with simulated memory
// reads.
Bytes Bytes_Of(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each test uses its own values of n, so its simulators and devices sit on loopback addresses no
// other test uses.
std::string Ip(int n) {
    return "127.0.34." + std::to_string(n);
}

// Every file of a folder with its content, to see that nothing was written.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    // A folder is recorded with a marker instead of content, so an added empty folder also changes
    // the snapshot.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        files[e.path().string()] = e.is_regular_file() ? test::Read_File(e.path()) : "<folder>";
    }
    return files;
}

// The table line of a device.
std::string Row_Of(const std::string& table, const std::string& address) {
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        // The blank after the address keeps the address ending in 1 from matching a row for the
        // one ending in 11.
        if (line.starts_with(address + " ")) {
            return line;
        }
    }
    // Returns an empty line when no row matches, so a later find on it fails the expectation
    // instead of finding text.
    return {};
}

// Each test gets a fresh temporary folder. It holds a copy of the CLI under app with a 3000-byte
// firmware file in app/MASTER, a Plant project with a default ParGen.xml, and the simulators' dump
// files.
class FleetCli : public ::testing::Test {
protected:
    // ETHERNET_UPDATE_LOCK_DIR points at the test's own temporary folder, and TearDown removes the
    // variable again. create_directories also makes app_, which copy_file needs as its target
    // folder.
    void SetUp() override {
        ::setenv("ETHERNET_UPDATE_LOCK_DIR", dir_.path().c_str(), 1);
        std::filesystem::create_directories(app_ / "MASTER");
        std::filesystem::copy_file(CLI_EXE, cli_);
        test::Write_File(app_ / "MASTER" / "SimX9M31.sim", firmware_);
        std::filesystem::create_directories(project_);
        // An empty value map writes the defaults, so the project always starts with a readable
        // parameter file.
        Write_ParGen(project_, {});
    }

    void TearDown() override { ::unsetenv("ETHERNET_UPDATE_LOCK_DIR"); }

    // Starts from ParGen defaults and overrides only the given elements. The ASSERT in this void
    // helper returns only from the helper, so the calling test goes on after the failure is
    // recorded.
    static void Write_ParGen(const std::filesystem::path& project, const Values& values) {
        auto p = core::params::ParGen::Defaults();
        for (const auto& [element, value] : values) {
            p[element] = value;
        }
        ASSERT_EQ(core::params::Save_ParGen(project / "ParGen.xml", p), "");
    }

    // Runs the copy in app_ rather than through Run_Cli, so the command finds its firmware in
    // app_/MASTER.
    test::CliResult Run(const std::string& args) { return test::Run_Program(cli_.string(), args); }

    // Bank 1 and bank 2 as `compile` makes them for a project with these values.
    std::pair<Bytes, Bytes> Compiled(const Values& values) {
        // ++expected_ gives each call its own expected-N folder, so several reference images
        // compiled in one test never overwrite one another.
        const auto project = dir_ / ("expected-" + std::to_string(++expected_));
        std::filesystem::create_directories(project);
        Write_ParGen(project, values);
        // A failed compile is recorded, but the bank files are still read, which yields empty or
        // stale bytes for the comparisons.
        const auto r = test::Run_Cli("compile " + project.string());
        EXPECT_EQ(r.status, 0) << r.err;
        return {Bytes_Of(test::Read_File(project / "bin" / "bank1.bin")),
                Bytes_Of(test::Read_File(project / "bin" / "bank2.bin"))};
    }

    // Extra arguments are appended after the fixed ones; the interrupt test uses this for
    // --drop-every. A simulator that is not ready is reported, yet still returned.
    std::unique_ptr<test::Sim_Process> Sim(int n, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--address",      Ip(n),       "--dump",
                                         Dump(n).string(), "--seconds", "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<test::Sim_Process>(args);
        EXPECT_TRUE(sim->Ready()) << sim->Output();
        return sim;
    }

    std::filesystem::path Dump(int n) const {
        return dir_ / ("dump-" + std::to_string(n) + ".txt");
    }

    // On a parse failure it returns an empty memory, so the byte comparisons fail instead of the
    // test aborting.
    core::device::Sparse_Memory Memory_Of(int n) {
        std::string error;
        auto memory = core::device::Memory_From_Text(test::Read_File(Dump(n)), &error);
        EXPECT_TRUE(memory) << error;
        return memory.value_or(core::device::Sparse_Memory{});
    }

    test::TempDir dir_;
    std::filesystem::path app_ = dir_ / "app";
    std::filesystem::path cli_ = app_ / "configurator-cli";
    std::filesystem::path project_ = dir_ / "Plant";
    // Its 3000 bytes are what the byte counts and the read at 0x8000 below rely on.
    std::string firmware_ = std::string(3000, '\x3C');
    int expected_ = 0;
};

TEST_F(FleetCli, UpdateCompilesWhenNeededAndReportsAsJson) {
    auto sim = Sim(1);
    auto r = Run("update " + project_.string() + " --address " + Ip(1));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["address"], Ip(1));
    EXPECT_EQ(j["result"], "ok");
    // The first update sends firmware plus both banks: 3000 + 2048 + 8192 = 13240 bytes.
    EXPECT_EQ(j["bytes"], 3000 + 2048 + 8192);
    EXPECT_TRUE(j["error"].is_null());
    EXPECT_TRUE(j["seconds"].is_number());
    // The image was missing: the update compiled it into the project, as the update step does.
    EXPECT_TRUE(std::filesystem::exists(project_ / "bin" / "banks.sha256"));

    // A parameter file newer than the image is compiled again before the update.
    Write_ParGen(project_, {{"Ethernet_IP4", "99"}});
    // Setting ParGen.xml two seconds past bank1.bin makes it newer even with coarse file times,
    // and that is what triggers the recompile.
    std::filesystem::last_write_time(
        project_ / "ParGen.xml",
        std::filesystem::last_write_time(project_ / "bin" / "bank1.bin") + 2s);
    // The configuration option sends only the two banks, so the byte count drops to 2048 + 8192 =
    // 10240.
    r = Run("update " + project_.string() + " --address " + Ip(1) +
            " --option configuration --no-readback");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["bytes"], 2048 + 8192);
    // Destroying the simulator ends it before Memory_Of reads its dump file.
    sim.reset();
    const auto memory = Memory_Of(1);
    // A separately compiled project with the same values gives the expected banks at 0x7000 and
    // 0x80000; the firmware from the first update is still at 0x8000.
    const auto [bank1, bank2] = Compiled({{"Ethernet_IP4", "99"}});
    EXPECT_EQ(memory.Read(0x7000, 2048), bank1);
    EXPECT_EQ(memory.Read(0x80000, 8192), bank2);
    EXPECT_EQ(memory.Read(0x8000, 3000), Bytes_Of(firmware_));
}

TEST_F(FleetCli, UpdateFailuresExitOneWithTheReason) {
    // Nothing listens on this address: the update fails after its repeated requests.
    auto r = Run("update " + project_.string() + " --address " + Ip(2));
    EXPECT_EQ(r.status, 1) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], "failed");
    EXPECT_NE(j["error"].get<std::string>().find("no answer from 127.0.34.2"), std::string::npos)
        << j["error"];

    // A damaged parameter file is refused before anything is sent.
    test::Write_File(project_ / "ParGen.xml", "<Par_Gen><Ethernet_IP4>");
    // The two-second bound shows that the refusal does not wait on the silent address the way the
    // first run did.
    const auto began = std::chrono::steady_clock::now();
    r = Run("update " + project_.string() + " --address " + Ip(2));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_EQ(r.status, 1);
    j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], "failed");
    EXPECT_NE(j["error"].get<std::string>().find("ParGen.xml"), std::string::npos) << j["error"];
    EXPECT_NE(r.err.find("ParGen.xml"), std::string::npos);

    // Firmware alone needs no image, but its file.
    std::filesystem::remove(app_ / "MASTER" / "SimX9M31.sim");
    // ParGen.xml is still damaged here, yet the error names the firmware file, because a
    // firmware-only update builds no image.
    r = Run("update " + project_.string() + " --address " + Ip(2) + " --option firmware");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("SimX9M31.sim needed for this update does not exist"), std::string::npos)
        << r.err;
}

TEST_F(FleetCli, BadUsageAndHelp) {
    const std::string p = project_.string();
    // Each case is malformed: no address, no project, a three-octet address, an unknown option
    // value, --readback alone, no device list, zero or non-numeric jobs, and --log without a path.
    // Each must exit 2 and print nothing on stdout.
    const std::vector<std::string> usages = {"update " + p,
                                             "update --address 127.0.34.1",
                                             "update " + p + " --address 127.0.34",
                                             "update " + p + " --address 127.0.34.1 --option all",
                                             "update " + p + " --address 127.0.34.1 --readback",
                                             "provision " + p,
                                             "provision " + p + " --devices d.csv --jobs 0",
                                             "provision " + p + " --devices d.csv --jobs x",
                                             "provision " + p + " --devices d.csv --log"};
    for (const auto& args : usages) {
        SCOPED_TRACE(args);
        const auto r = Run(args);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Help exits 0 and prints its usage on stdout.
    for (const char* command : {"update --help", "provision --help"}) {
        const auto r = Run(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Usage: configurator-cli "), std::string::npos);
    }
}

// Eight devices, three at a time: one has a key the parameter window would not take, one does
// not answer. Every other device ends up holding exactly its own image; a second run with the
// first run's log leaves the six alone.
TEST_F(FleetCli, ProvisionsAFleetAndResumesFromItsLog) {
    std::vector<std::unique_ptr<test::Sim_Process>> sims;
    std::map<int, Values> values;
    std::string csv = "address,Ethernet_IP4,LoRa_Device_Address,LoRa_Network_Session_Key\n";
    // Devices 11 to 17 get simulators; 18 gets none, so it never answers.
    for (int n = 11; n <= 18; ++n) {
        if (n != 18) {
            sims.push_back(Sim(n));
        }
        // Each key is a first character, 29 ones and the two digits of n, so 32 characters in all;
        // for device 14 the first character is Z, which the parameter window refuses.
        values[n] = {{"Ethernet_IP4", std::to_string(100 + n)},
                     {"LoRa_Device_Address", "0000AB" + std::to_string(n)},
                     {"LoRa_Network_Session_Key",
                      (n == 14 ? "Z" : "0") + std::string(29, '1') + std::to_string(n)}};
        csv += Ip(n) + "," + values[n]["Ethernet_IP4"] + "," + values[n]["LoRa_Device_Address"] +
               "," + values[n]["LoRa_Network_Session_Key"] + "\n";
    }
    test::Write_File(dir_ / "plant.csv", csv);
    // The project is compared with this snapshot at the end to show that provisioning wrote
    // nothing into it.
    const auto source = Snapshot(project_);
    const auto log = dir_ / "plant.log";
    const std::string args = "provision " + project_.string() + " --devices " +
                             (dir_ / "plant.csv").string() + " --jobs 3 --log " + log.string();

    const auto first = Run(args);
    // A single failed device makes the whole run exit 1, after the table has been printed.
    EXPECT_EQ(first.status, 1) << first.out << first.err;
    EXPECT_TRUE(first.out.starts_with("Device")) << first.out;
    for (int n = 11; n <= 18; ++n) {
        const auto row = Row_Of(first.out, Ip(n));
        SCOPED_TRACE(row);
        if (n == 14) {
            EXPECT_NE(row.find(" failed "), std::string::npos);
            EXPECT_NE(row.find("cannot be entered in LoRa_Network_Session_Key"), std::string::npos);
        } else if (n == 18) {
            EXPECT_NE(row.find(" failed "), std::string::npos);
            EXPECT_NE(row.find("no answer from 127.0.34.18"), std::string::npos);
        } else {
            EXPECT_NE(row.find(" ok "), std::string::npos);
        }
    }
    // The log has one line per device (8), and six of them record ok.
    EXPECT_EQ(test::Count(test::Read_File(log), "\n"), 8);
    EXPECT_EQ(test::Count(test::Read_File(log), "\"result\":\"ok\""), 6);

    // A rerun with the same log skips the six logged as ok and tries 14 and 18 again, which fail
    // again.
    const auto second = Run(args);
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    for (int n = 11; n <= 18; ++n) {
        const auto row = Row_Of(second.out, Ip(n));
        EXPECT_NE(row.find(n == 14 || n == 18 ? " failed " : " skipped "), std::string::npos)
            << row;
    }
    for (auto& sim : sims) {
        // One update each, from the first run; the bad row's device was never contacted.
        const auto out = sim->Output();
        // The simulator whose output mentions Ip(14) belongs to the bad row and must show no
        // switch to the application.
        const bool bad = out.find(Ip(14) + ":") != std::string::npos;
        EXPECT_EQ(test::Count(out, "go to application: bank 1 valid"), bad ? 0 : 1) << out;
    }
    sims.clear();
    for (int n = 11; n <= 17; ++n) {
        SCOPED_TRACE(Ip(n));
        const auto memory = Memory_Of(n);
        if (n == 14) {
            // The bad row's device was never written, so its dump holds no regions.
            EXPECT_TRUE(memory.Regions().empty());
            continue;
        }
        const auto [bank1, bank2] = Compiled(values[n]);
        EXPECT_EQ(memory.Read(0x7000, 2048), bank1);
        EXPECT_EQ(memory.Read(0x80000, 8192), bank2);
        EXPECT_EQ(memory.Read(0x8000, 3000), Bytes_Of(firmware_));
    }
    EXPECT_EQ(Snapshot(project_), source);
}

TEST_F(FleetCli, RefusalsBeforeAnythingRunsAndADryRun) {
    auto sim = Sim(21);
    // The LoRa_AppKey column is refused before any device is contacted: exit 1, no table on
    // stdout, and no log file created.
    test::Write_File(dir_ / "bad.csv", "address,LoRa_AppKey\n" + Ip(21) + ",00\n");
    auto r = Run("provision " + project_.string() + " --devices " + (dir_ / "bad.csv").string() +
                 " --log " + (dir_ / "bad.log").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("The column LoRa_AppKey of"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.log"));

    // The fourth octet 256 is out of range for the third device; a dry run checks every row
    // without sending anything.
    test::Write_File(dir_ / "plant.csv", "address,Ethernet_IP4\n" + Ip(21) + ",21\n" + Ip(22) +
                                             ",22\n" + Ip(23) + ",256\n");
    r = Run("provision " + project_.string() + " --devices " + (dir_ / "plant.csv").string() +
            " --dry-run");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(Row_Of(r.out, Ip(21)).find(" checked "), std::string::npos) << r.out;
    EXPECT_NE(Row_Of(r.out, Ip(22)).find(" checked "), std::string::npos) << r.out;
    EXPECT_NE(Row_Of(r.out, Ip(23)).find("IP Address 4 must be between 0 and 255"),
              std::string::npos)
        << r.out;
    // The dry run contacts no device and compiles nothing into the project.
    EXPECT_EQ(test::Count(sim->Output(), "go to application"), 0);
    EXPECT_FALSE(std::filesystem::exists(project_ / "bin"));

    test::Write_File(dir_ / "plant.csv", "address,Ethernet_IP4\n" + Ip(21) + ",21\n");
    r = Run("provision " + project_.string() + " --devices " + (dir_ / "plant.csv").string() +
            " --dry-run");
    // A dry run whose rows all pass exits 0.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Ctrl+C lets the running device finish and starts no other; the table still comes.
TEST_F(FleetCli, InterruptStopsStartingDevices) {
    // Every second datagram lost: each device takes seconds.
    std::vector<std::unique_ptr<test::Sim_Process>> sims;
    // Dropping every second datagram slows each device down, so the first one is still running
    // when the interrupt arrives.
    for (int n = 31; n <= 33; ++n) {
        sims.push_back(Sim(n, {"--drop-every", "2"}));
    }
    test::Write_File(dir_ / "plant.csv",
                     "address\n" + Ip(31) + "\n" + Ip(32) + "\n" + Ip(33) + "\n");
    const auto out_file = dir_ / "out.txt";
    const auto err_file = dir_ / "err.txt";
    // The child redirects stdout and stderr into files and execs the copied CLI directly, so the
    // parent can send SIGINT to that exact process; _exit(127) runs only if execl returns.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        const std::string csv = (dir_ / "plant.csv").string();
        ::execl(cli_.c_str(), cli_.c_str(), "provision", project_.c_str(), "--devices", csv.c_str(),
                "--jobs", "1", "--option", "configuration", nullptr);
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // With one job, 1.5 seconds lets the first device start before SIGINT is sent.
    std::this_thread::sleep_for(1500ms);
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The interrupted run exits 1 and still writes the table: the first device ok, the other two
    // not-started.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const auto table = test::Read_File(out_file);
    EXPECT_NE(Row_Of(table, Ip(31)).find(" ok "), std::string::npos) << table;
    EXPECT_NE(Row_Of(table, Ip(32)).find(" not-started"), std::string::npos) << table;
    EXPECT_NE(Row_Of(table, Ip(33)).find(" not-started"), std::string::npos) << table;
    EXPECT_NE(test::Read_File(err_file).find("Interrupted: no further device was started"),
              std::string::npos);
    // sims[1] is the device at Ip(32), which never received an update.
    EXPECT_EQ(test::Count(sims[1]->Output(), "go to application"), 0);
}

}  // namespace
