/*
 * Tests the CLI's compile command. It must write bank1.bin and bank2.bin byte-equal to what
 * Compile_Device_Image produces in process, and refuse an uplink rule too large for the payload
 * size while keeping the earlier banks. A missing argument exits 2 and a missing project exits 1.
 * A second test kills compilations at random moments, and any pair that Check_Device_Image_Pair
 * accepts must be exactly one of the two expected images, never a mix.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "cli_runner.h"
#include "device/device_image.h"
#include "device/image_pair.h"
#include "support/temp_dir.h"

// posix_spawn takes the environment explicitly, so the child inherits this process's environment
// through environ.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts `configurator-cli compile PROJECT` with its output discarded.
pid_t Start_Compile(const fs::path& project) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go to /dev/null; the test reads only the exit status and the files
    // written.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string exe = CLI_EXE;
    std::string command = "compile";
    std::string folder = project.string();
    // posix_spawn wants char*, hence data() on local strings that outlive the call.
    char* argv[] = {exe.data(), command.data(), folder.data(), nullptr};
    pid_t pid = -1;
    // argv[0] is run as a path and not searched for in PATH, since this is posix_spawn, not
    // posix_spawnp.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // -1 on failure, which the callers' ASSERT_GT stops on.
    return rc == 0 ? pid : -1;
}

TEST(CompileCli, WritesBothBanksOrRefusesAnOversizedRule) {
    test::TempDir dir;
    const auto project = dir / "P";
    fs::create_directories(project);
    // The two uplink rules below sit on either side of this payload size: 49 bytes from byte 4
    // pass, and 50 bytes are refused.
    test::Write_File(project / "ParGen.xml",
                     "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size></Par_Gen>");
    test::Write_File(project / "LoRaWAN_SetAccess.xml",
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" StartByte=\"4\" "
                     "NumByte=\"49\"/></LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    const auto ok = test::Run_Cli("compile '" + project.string() + "'");
    ASSERT_EQ(ok.status, 0) << ok.err;
    const std::string bank1 = test::Read_File(project / "bin" / "bank1.bin");
    const std::string bank2 = test::Read_File(project / "bin" / "bank2.bin");
    const auto expected = core::device::Compile_Device_Image(project / "ParGen.xml",
                                                             project / "LoRaWAN_SetAccess.xml");
    // The CLI's files must match the in-process compile of the same two inputs byte for byte.
    EXPECT_EQ(bank1, std::string(expected.bank1.begin(), expected.bank1.end()));
    EXPECT_EQ(bank2, std::string(expected.bank2.begin(), expected.bank2.end()));

    test::Write_File(project / "LoRaWAN_SetAccess.xml",
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" NumByte=\"50\"/>"
                     "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    const auto refused = test::Run_Cli("compile '" + project.string() + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.err.find("Error in configuration, Num. Byte not conformed with Max Payload Size"),
        std::string::npos);
    // The refused run leaves bank1 as the earlier successful run wrote it.
    EXPECT_EQ(test::Read_File(project / "bin" / "bank1.bin"), bank1);

    EXPECT_EQ(test::Run_Cli("compile").status, 2);
    // A missing project folder is a run failure (1), not a usage error (2).
    EXPECT_EQ(test::Run_Cli("compile '" + (dir / "missing").string() + "'").status, 1);
}

// A compilation killed at any moment leaves the previous pair, the new pair, or banks the
// update refuses; never two banks of different compilations that pass for a pair.
TEST(CompileCli, KilledCompilationNeverLeavesAMixedPairThatPasses) {
    test::TempDir dir;
    const auto project = dir / "P";
    fs::create_directories(project);
    test::Write_File(project / "LoRaWAN_SetAccess.xml",
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" NumByte=\"4\"/>"
                     "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    // Two versions of the project whose images differ in both banks.
    const auto set_version = [&](int v) {
        // Ethernet_IP4 and LoRa_Transmit_Interval change with v so that both banks differ between
        // versions, which the ASSERT_NEs below confirm; a mixed pair then never equals either
        // image.
        test::Write_File(project / "ParGen.xml",
                         "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size><Ethernet_IP4>" +
                             std::to_string(10 + v) + "</Ethernet_IP4><LoRa_Transmit_Interval>" +
                             std::to_string(100 + v) + "</LoRa_Transmit_Interval></Par_Gen>");
    };
    std::vector<std::pair<std::string, std::string>> images;
    for (int v = 0; v < 2; ++v) {
        set_version(v);
        const auto image = core::device::Compile_Device_Image(project / "ParGen.xml",
                                                              project / "LoRaWAN_SetAccess.xml");
        images.emplace_back(std::string(image.bank1.begin(), image.bank1.end()),
                            std::string(image.bank2.begin(), image.bank2.end()));
    }
    ASSERT_NE(images[0].first, images[1].first);
    ASSERT_NE(images[0].second, images[1].second);

    // One whole compilation, to know how long the window for a kill is.
    const auto start = std::chrono::steady_clock::now();
    const pid_t first = Start_Compile(project);
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Kill delays are drawn from 0 to 1.5 times one uninterrupted compile, with a floor of 2 ms.
    // For example, a 10 ms compile gives delays from 0 to 15000 µs, so some rounds are killed and
    // some finish.
    const auto whole =
        std::max<std::chrono::microseconds>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - start),
                                            2ms);

    // A fresh seed each run, printed in every failure message so that a failing run can be
    // repeated with the same delays.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, whole.count() * 3 / 2);
    int killed = 0;
    int finished = 0;
    int refused = 0;
    for (int round = 1; round <= 150; ++round) {
        // Alternating versions means a run that completes writes banks different from the other
        // version's.
        set_version(round % 2);
        const pid_t pid = Start_Compile(project);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFSIGNALED tells a kill mid-run from a compile that finished first; both outcomes must
        // occur, as checked after the loop.
        ++(WIFSIGNALED(status) ? killed : finished);

        const auto check = core::device::Check_Device_Image_Pair(project);
        // Any state other than Matched counts as refused and is allowed; only pairs that the check
        // accepts must be whole.
        if (check.state != core::device::Pair_State::Matched) {
            ++refused;
            continue;
        }
        const std::pair<std::string, std::string> banks{
            test::Read_File(project / "bin" / "bank1.bin"),
            test::Read_File(project / "bin" / "bank2.bin")};
        ASSERT_TRUE(banks == images[0] || banks == images[1])
            << "round " << round << " (seed " << seed << "): a mixed pair passed the check";
    }
    // Without killed and finished rounds the loop tested only one side of the window, so the seed
    // is reported for a rerun.
    EXPECT_GT(killed, 0) << "seed " << seed;
    EXPECT_GT(finished, 0) << "seed " << seed;

    // A later compilation puts a whole pair in place and leaves no temporary file behind.
    ASSERT_EQ(test::Run_Cli("compile '" + project.string() + "'").status, 0);
    EXPECT_EQ(core::device::Check_Device_Image_Pair(project).state,
              core::device::Pair_State::Matched);
    // Three entries: both banks plus one other entry the compile keeps; a leftover temporary would
    // make four.
    EXPECT_EQ(std::distance(fs::directory_iterator(project / "bin"), {}), 3);
    // The counts go to the log; refused may be zero in a run.
    std::cout << "killed " << killed << ", finished " << finished << ", refused " << refused
              << " (seed " << seed << ")\n";
}

}  // namespace
