/*
 * Runs the command-line tool against a simulator process and checks its exit status, error text
 * and JSON output for the M-Bus scan and wireless M-Bus listen commands. A test that needs a
 * converter first writes a temporary meters or telegram file, starts a test::Sim_Process on its
 * own loopback address or serial path, and waits for Ready. It then calls test::Run_Cli and parses
 * r.out as JSON. In these expectations, status 0 goes with a printed result, 1 with a runtime
 * failure and 2 with a usage error.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "../core/mbus/sim_process.h"
#include "cli_runner.h"
#include "support/temp_dir.h"

namespace {

// kamstrup_382_005 from the libmbus test frames (tests/data/mbus).
constexpr const char* kKamstrup =
    "68 46 46 68 08 78 72 20 91 83 14 2D 2C 01 02 04 00 00 00 04 06 00 00 00 00 04 22 09 00 00 00 "
    "04 2B 00 00 00 00 14 2B 00 00 00 00 84 50 06 00 00 00 00 84 60 06 00 00 00 00 0F 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 10 24 16";

// The simulator answers at primary address 7 with the one stored telegram. The scan must report
// that meter's primary and secondary addresses and manufacturer code, and the second decoded
// record must carry the expected description.
TEST(ScanCli, ScanMbusPrintsTheMetersFound) {
    test::TempDir dir;
    // The simulator reads this file when it starts, so the file must be written before the
    // Sim_Process below is built.
    test::Write_File(dir / "meters.json",
                     std::string("{\"meters\": [{\"primary\": 7, \"id\": \"14839120\", "
                                 "\"manufacturer\": \"KAM\", \"version\": 1, \"medium\": 2, "
                                 "\"telegrams\": [\"") +
                         kKamstrup + "\"]}]}");
    // The CLI's --address must equal the simulator's address. Each test picks its own address in
    // 127.0.12.x.
    test::Sim_Process sim({"--address", "127.0.12.1", "--meters", (dir / "meters.json").string()});
    // ASSERT stops the test here if the simulator never became ready, so the CLI is never run
    // against an empty address.
    ASSERT_TRUE(sim.Ready());
    const auto r = test::Run_Cli(
        "scan-mbus --address 127.0.12.1 --remote --clock-speed 25 --parity odd --cut-after 1");
    // Streaming r.err shows the CLI's own error text when the status is not 0.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["FResult"], 1);
    EXPECT_EQ(j["Partial"], false);
    ASSERT_EQ(j["meters"].size(), 1u);
    const auto& m = j["meters"][0];
    // Keys such as Primary_Addresss are compared exactly as the output spells them, so renaming an
    // output field breaks these checks.
    EXPECT_EQ(m["Primary_Addresss"], 7);
    EXPECT_EQ(m["Secondary_Addresss"], "14839120");
    EXPECT_EQ(m["descManufacture"], "KAM");
    // Checked with ASSERT before List_Var[1] is read, so a short list fails the test instead of
    // being indexed past its end.
    ASSERT_GE(m["List_Var"].size(), 2u);
    EXPECT_EQ(m["List_Var"][1]["Desc_Type_Data"], "On Time Hours");
}

// A converter that goes silent or talks nonsense after the first meter fails the scan within
// seconds: the meter read is printed, marked as partial, and the message says why.
TEST(ScanCli, ConverterLostDuringTheScanFailsWithThePartialResult) {
    test::TempDir dir;
    test::Write_File(dir / "meters.json",
                     std::string("{\"meters\": [{\"primary\": 1, \"id\": \"14839120\", "
                                 "\"manufacturer\": \"KAM\", \"version\": 1, \"medium\": 2, "
                                 "\"telegrams\": [\"") +
                         kKamstrup + "\"]}]}");
    // Datagrams: enable, baud rate, SND_NKE to all, REQ_UD2 to 0 and to the meter at 1.
    const char* faults[] = {"--mbus-silent-after", "--mbus-garbage-after"};
    int n = 0;
    for (const char* fault : faults) {
        // SCOPED_TRACE names the fault in any failure message from this pass of the loop.
        SCOPED_TRACE(fault);
        const std::string ip = "127.0.12." + std::to_string(10 + n++);
        test::Sim_Process sim(
            {"--address", ip, "--meters", (dir / "meters.json").string(), fault, "5"});
        ASSERT_TRUE(sim.Ready());
        const auto began = std::chrono::steady_clock::now();
        const auto r =
            test::Run_Cli("scan-mbus --address " + ip + " --remote --clock-speed 25 --cut-after 1");
        // The 20-second bound checks that the CLI gives up soon after the converter fails, instead
        // of waiting out a full scan.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Error! The converter stopped answering during the scan. Only the slaves found "
                  "until then are listed.\n");
        const auto j = nlohmann::json::parse(r.out);
        // FResult is 3 here, against 1 for the complete scan above, and Partial is true. The meter
        // read before the fault is still listed.
        EXPECT_EQ(j["FResult"], 3);
        EXPECT_EQ(j["Partial"], true);
        ASSERT_EQ(j["meters"].size(), 1u);
        EXPECT_EQ(j["meters"][0]["Secondary_Addresss"], "14839120");
    }
}

// No simulator listens at 127.0.12.2. The CLI must exit 1 with the not-found message on stderr and
// print nothing on stdout.
TEST(ScanCli, ScanMbusWithoutConverterShowsText2129) {
    const auto r = test::Run_Cli("scan-mbus --address 127.0.12.2 --clock-speed 50");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error! Device Analyzer not found\n");
    EXPECT_TRUE(r.out.empty());
}

TEST(ScanCli, ScanMbusOnASerialLine) {
    test::TempDir dir;
    test::Write_File(dir / "meters.json",
                     std::string("{\"meters\": [{\"primary\": 1, \"id\": \"14839120\", "
                                 "\"manufacturer\": \"KAM\", \"version\": 1, \"medium\": 2, "
                                 "\"telegrams\": [\"") +
                         kKamstrup + "\"]}]}");
    // The simulator serves the serial line at this path inside the temporary folder, and the CLI
    // opens the same path.
    const auto line = (dir / "ttyMBUS").string();
    test::Sim_Process sim({"--mbus-serial", line, "--meters", (dir / "meters.json").string()});
    ASSERT_TRUE(sim.Ready());
    // The secondary search finds one meter in a dozen exchanges; the remote flag's long waits
    // keep a busy machine from missing the answer.
    const auto r = test::Run_Cli("scan-mbus --serial " + line +
                                 " --secondary --baud 2400 --parity even --remote "
                                 "--clock-speed 50 --cut-after 1");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["meters"].size(), 1u);
    EXPECT_EQ(j["meters"][0]["Secondary_Addresss"], "14839120");

    // A serial path that does not exist is a runtime failure (status 1) with an open error, not a
    // usage error.
    const auto missing = test::Run_Cli("scan-mbus --serial " + (dir / "none").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open the serial port"), std::string::npos);
    // Giving both --serial and --address is a usage error, status 2.
    EXPECT_EQ(test::Run_Cli("scan-mbus --serial " + line + " --address 127.0.0.1").status, 2);
}

TEST(ScanCli, BadUsage) {
    // Each line is malformed in one way: no address, an octet over 255, baud 2401, parity mark,
    // cut-after 0, listen without --seconds, mode X, a key too short, or a key containing a
    // non-hex character.
    for (const char* args :
         {"scan-mbus", "scan-mbus --address 300.1.1.1", "scan-mbus --address 127.0.0.1 --baud 2401",
          "scan-mbus --address 127.0.0.1 --parity mark",
          "scan-mbus --address 127.0.0.1 --cut-after 0",
          "listen-wmbus --address 127.0.0.1 --mode S",
          "listen-wmbus --address 127.0.0.1 --mode X --seconds 1",
          "listen-wmbus --address 127.0.0.1 --mode S --seconds 1 --key 1234=00",
          "listen-wmbus --address 127.0.0.1 --mode S --seconds 1 --key "
          "12345678=0000000000000000000000000000000G"}) {
        SCOPED_TRACE(args);
        const auto r = test::Run_Cli(args);
        EXPECT_EQ(r.status, 2);
        // Every usage error must also print text containing "usage:" on stderr.
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

// Two keys are installed, one for each meter id in the telegram file. Both meters must come back
// decoded, with Cripted false and Enable_Key true, the same RSSI of -82 and at least one variable.
TEST(ScanCli, ListenWmbusInstallsKeysAndDecodes) {
    test::TempDir dir;
    // Mode 5 (meter 12345678) and mode 7 (meter 87654321) under the all-zero key.
    test::Write_File(dir / "telegrams.txt",
                     "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D\n"
                     "33442D2C2143658701078C2075900F002C250100000000000000000000007A7500100710A3"
                     "51743231EA3994C2D5EC1E6250AA6C\n");
    // --config-port must match the CLI's --port, here 47301.
    test::Sim_Process sim({"--address", "127.0.12.3", "--radio", "telit", "--config-port", "47301",
                           "--telegrams", (dir / "telegrams.txt").string(), "--telegram-interval",
                           "20"});
    ASSERT_TRUE(sim.Ready());
    const std::string zero = "00000000000000000000000000000000";
    const auto r = test::Run_Cli(
        "listen-wmbus --address 127.0.12.3 --port 47301 --mode C "
        "--channel 6 --seconds 2 --remote --clock-speed 25 --key 12345678=" +
        zero + " --key 87654321=" + zero);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // The radio type given to the simulator comes back in RadioModule.
    EXPECT_EQ(j["RadioModule"], "Telit");
    ASSERT_EQ(j["meters"].size(), 2u);
    for (const auto& m : j["meters"]) {
        EXPECT_EQ(m["Cripted"], false);
        EXPECT_EQ(m["Enable_Key"], true);
        EXPECT_EQ(m["RSSI"], -82);
        EXPECT_FALSE(m["List_Var"].empty());
    }
}

}  // namespace
