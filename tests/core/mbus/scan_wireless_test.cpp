/*
 * Runs wireless reception end to end. A simulator acts as a network converter with a radio module,
 * and TMBusScanDecode configures the module over a config port, collects telegrams into
 * Scanned_Meters and takes keys through Insert_Wireless_Key once reception runs. Wireless_Run
 * starts both the simulator and the wireless scan in its constructor. Tests then poll with
 * eventually, because the engine works on its own threads. Checks cover both module kinds, key
 * installation and decryption, wrong configuration answers, key refusal outside reception, and a
 * wired scan after reception was closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "mbus/scan_engine.h"
#include "sim_process.h"
#include "support/temp_dir.h"

namespace {

using namespace core::mbus;
using namespace std::chrono_literals;

// As in the wired tests: a faster clock with the remote flag's long time-outs, which an answer
// only misses when the machine stalls for half a second.
constexpr double kSpeed = 25.0;

// Own telegrams under the all-zero key: mode 5 behind a short link-layer extension (meter
// 12345678), mode 7 behind the authentication and fragmentation layer (meter 87654321), and a
// plain one (meter 11111111).
constexpr const char* kTelegrams =
    "# mode 5\n"
    "21442D2C7856341201078C20AC7AAC001005D80B76F43B1069B6761AE896B10ABE0D\n"
    "# mode 7\n"
    "33442D2C2143658701078C2075900F002C250100000000000000000000007A7500100710A351743231EA3994C2"
    "D5EC1E6250AA6C\n"
    "# plain\n"
    "14442D2C1111111101077A010000000C1344000000\n";

constexpr std::int32_t kMode5Meter = 0x12345678;
// The identification is above the int32 range, so it is kept as the negative int32 with the same
// bits, which is the type of ALA_Address.
constexpr std::int32_t kMode7Meter = static_cast<std::int32_t>(0x87654321u);

// Polls every 5 ms until the condition holds. The condition runs at least once, and false means
// the deadline passed first.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Finds the first position in the wireless list whose address matches; that position is the index
// Insert_Wireless_Key takes.
std::optional<std::size_t> index_of(const Scanned_Meters& lists, std::int32_t address) {
    const auto list = lists.Wireless();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].ALA_Address == address) {
            return i;
        }
    }
    return std::nullopt;
}

// A meter counts as decoded once it is no longer marked encrypted and carries a wireless variable
// whose text is 0.01.
bool decoded(const Scanned_Meters& lists, std::int32_t address) {
    const auto list = lists.Wireless();
    for (const auto& m : list) {
        if (m.ALA_Address == address && !m.Cripted) {
            for (const auto& v : m.List_Var) {
                if (v.Real_Wireless_Var && v.ValueStr == "0.01") {
                    return true;
                }
            }
        }
    }
    return false;
}

// Keeps offering the key until the engine is back in reception and takes it.
bool install_key(TMBusScanDecode& engine, std::size_t index) {
    // Uses a default-initialised Aes_Key and gives up after the 30 s default of eventually.
    return eventually([&] { return engine.Insert_Wireless_Key(index, Aes_Key{}); });
}

struct Wireless_Run {
    test::TempDir dir;
    std::unique_ptr<test::Sim_Process> sim;
    Scanned_Meters lists;
    // Incremented by each wireless callback; it is atomic because the test thread reads it while
    // callbacks may still run.
    std::atomic<int> callbacks{0};
    std::unique_ptr<TMBusScanDecode> engine;  // last: its threads stop first

    // Each run uses its own loopback address and config port, so runs do not share an endpoint;
    // extra arguments go to the simulator unchanged.
    Wireless_Run(const std::string& ip, int port, const std::string& radio, std::int32_t mode,
                 std::vector<std::string> extra = {}) {
        test::Write_File(dir / "telegrams.txt", kTelegrams);
        std::vector<std::string> args = {"--address",
                                         ip,
                                         "--radio",
                                         radio,
                                         "--config-port",
                                         std::to_string(port),
                                         "--telegrams",
                                         (dir / "telegrams.txt").string(),
                                         "--telegram-interval",
                                         "10",
                                         "--trace"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<test::Sim_Process>(args);
        engine = std::make_unique<TMBusScanDecode>(lists, Scan_Clock(kSpeed));
        engine->Event_Run().Set();
        // started is false when the simulator did not come up or the engine refused the scan; the
        // callback ignores its arguments and only counts.
        started = sim->Ready() && engine->Start_Scan_Wireless(
                                      TSelectHard::shEthernet, ip,
                                      [this](std::size_t, const TSlave_wMBus&) { ++callbacks; },
                                      true, 2, mode, static_cast<std::uint16_t>(port));
    }
    // Default member initialisers run before the constructor body, so the assignment above is the
    // value that stands.
    bool started = false;
};

TEST(MbusScanWireless, TelitConfigurationReceptionAndHostDecryption) {
    Wireless_Run run("127.0.11.1", 47101, "telit", 1);
    ASSERT_TRUE(run.started);
    auto& engine = *run.engine;
    // Waits for three meters: two encrypted and one plain. On failure the message prints the
    // engine's state and the simulator trace.
    ASSERT_TRUE(eventually([&] { return run.lists.Wireless().size() == 3; }))
        << "FResult " << engine.FResult() << " step " << engine.Step_Scan() << " meters "
        << run.lists.Wireless().size() << "\n"
        << run.sim->Output();
    EXPECT_EQ(engine.RadioModule(), TRadioModule::rmTelit);
    EXPECT_TRUE(engine.Wireless_Receive_Message());
    const auto plain = index_of(run.lists, 0x11111111);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(run.lists.Wireless()[*plain].Cripted);
    // The plain telegram carries one record.
    EXPECT_EQ(run.lists.Wireless()[*plain].List_Var.size(), 1u);
    const auto mode5 = index_of(run.lists, kMode5Meter);
    const auto mode7 = index_of(run.lists, kMode7Meter);
    ASSERT_TRUE(mode5 && mode7);
    EXPECT_TRUE(run.lists.Wireless()[*mode5].Cripted);
    // This is the RSSI reported through this module kind; the other module kind gives -46 for the
    // same telegrams.
    EXPECT_EQ(run.lists.Wireless()[*mode5].RSSI, -82);

    // Each install retries until it is accepted, so the second one starts only after the first was
    // taken.
    ASSERT_TRUE(install_key(engine, *mode5));
    ASSERT_TRUE(install_key(engine, *mode7));
    EXPECT_TRUE(eventually([&] { return decoded(run.lists, kMode5Meter); }));
    EXPECT_TRUE(eventually([&] { return decoded(run.lists, kMode7Meter); }));
    // Many telegrams from three meters: still three entries.
    EXPECT_TRUE(eventually([&] { return run.callbacks > 9; }));
    EXPECT_EQ(run.lists.Wireless().size(), 3u);

    // The simulator logs each key it received after the eight address bytes, with the least
    // significant identification byte first.
    const std::string zero_key = " key 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_TRUE(eventually([&] {
        const auto out = run.sim->Output(0ms);
        return out.find("telit key address 78 56 34 12 2D 2C 01 07" + zero_key) !=
                   std::string::npos &&
               out.find("telit key address 21 43 65 87 2D 2C 01 07" + zero_key) !=
                   std::string::npos;
    }));
    engine.Stop_Scan();
    ASSERT_TRUE(eventually([&] { return !engine.FInScan(); }));
    EXPECT_EQ(engine.FResult(), 1);
    const auto out = run.sim->Output();
    // Mode 1 uses the 17-command configuration, which includes ATS421=0.
    EXPECT_NE(out.find("config <- 41 54 53 34 32 31 3D 30 0D"), std::string::npos);  // ATS421=0
    // "\n\rConfiguration_Mode Disabled!\n\r" went back.
    EXPECT_NE(
        out.find("config -> 0A 0D 43 6F 6E 66 69 67 75 72 61 74 69 6F 6E 5F 4D 6F 64 65 20 44"),
        std::string::npos);
}

TEST(MbusScanWireless, TelitModeNLeavesOutThreeRegisters) {
    Wireless_Run run("127.0.11.2", 47102, "telit", 15);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(eventually([&] { return run.engine->Wireless_Receive_Message(); }))
        << "FResult " << run.engine->FResult() << " step " << run.engine->Step_Scan() << "\n"
        << run.sim->Output();
    // Abort_Scan ends this run instead of Stop_Scan; only the configuration traffic is checked
    // afterwards.
    run.engine->Abort_Scan();
    ASSERT_TRUE(eventually([&] { return !run.engine->FInScan(); }));
    const auto out = run.sim->Output();
    // Fourteen OK answers match the 14-command configuration for mode 15.
    EXPECT_EQ(test::Count(out, "config -> 4F 4B 0D"), 14);                              // "OK\r"
    EXPECT_EQ(out.find("config <- 41 54 53 34 32 31"), std::string::npos);              // ATS421
    EXPECT_EQ(out.find("config <- 41 54 53 34 34 32"), std::string::npos);              // ATS442
    EXPECT_EQ(out.find("config <- 41 54 53 34 35 34"), std::string::npos);              // ATS454
    EXPECT_NE(out.find("config <- 41 54 53 34 30 30 3D 31 35 0D"), std::string::npos);  // =15
}

TEST(MbusScanWireless, RadioCraftsKeyTablePositionsStayWithTheirMeters) {
    Wireless_Run run("127.0.11.3", 47103, "radiocrafts", 5);
    ASSERT_TRUE(run.started);
    auto& engine = *run.engine;
    ASSERT_TRUE(eventually([&] { return run.lists.Wireless().size() == 3; }));
    EXPECT_EQ(engine.RadioModule(), TRadioModule::rmRadioCrafts);
    const auto mode5 = index_of(run.lists, kMode5Meter);
    const auto mode7 = index_of(run.lists, kMode7Meter);
    ASSERT_TRUE(mode5 && mode7);
    EXPECT_EQ(run.lists.Wireless()[*mode5].RSSI, -46);

    ASSERT_TRUE(install_key(engine, *mode5));
    ASSERT_TRUE(install_key(engine, *mode7));
    // A second key for the same meter reuses its table position instead of taking a new one.
    ASSERT_TRUE(install_key(engine, *mode5));  // a second key for the first meter
    EXPECT_TRUE(eventually([&] { return decoded(run.lists, kMode5Meter); }));
    EXPECT_TRUE(eventually([&] { return decoded(run.lists, kMode7Meter); }));
    const auto list = run.lists.Wireless();
    // Positions start at 1 and follow the order in which each meter first got a key.
    EXPECT_EQ(list[*mode5].RadioCrafts_Ind_Tab_Decript, 1);
    EXPECT_EQ(list[*mode7].RadioCrafts_Ind_Tab_Decript, 2);
    // The module got the keys at their positions (a stop earlier would cut the last one short).
    const auto keys_at = [&](int position1, int position2) {
        const auto out = run.sim->Output(0ms);
        return test::Count(out, "radiocrafts key position 1 address 78 56 34 12 2D 2C 01 07") ==
                   position1 &&
               test::Count(out, "radiocrafts key position 2 address 21 43 65 87 2D 2C 01 07") ==
                   position2;
    };
    // Position 1 was written twice and position 2 once.
    EXPECT_TRUE(eventually([&] { return keys_at(2, 1); }));
    engine.Stop_Scan();
    ASSERT_TRUE(eventually([&] { return !engine.FInScan(); }));
    const auto out = run.sim->Output();
    // The mode register carries the module's own value for T.
    EXPECT_NE(out.find("config <- 03 01 04 00 05 01"), std::string::npos);
}

TEST(MbusScanWireless, KeysAreRefusedOutsideReception) {
    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
    // The list holds one meter, but the engine never started, so even the valid index 0 is
    // refused; index 5 is also out of range.
    lists.With_Wireless([](wMBus_List& l) { l.emplace_back(); });
    EXPECT_FALSE(engine.Insert_Wireless_Key(0, Aes_Key{}));
    EXPECT_FALSE(engine.Insert_Wireless_Key(5, Aes_Key{}));
    // A refused key leaves Enable_Key unset.
    EXPECT_FALSE(lists.Wireless()[0].Enable_Key);
}

TEST(MbusScanWireless, WrongModuleAnswersEndTheScanWithResult2) {
    struct Case {
        const char* radio;
        const char* wrong_at;  // datagram number that gets a wrong answer
    };
    // 5: Telit "ATS400=..." answered "ERROR\r"; 4: RadioCrafts '0' answered with 256 bytes.
    int n = 0;
    for (const auto& c : {Case{"telit", "5"}, Case{"radiocrafts", "4"}, Case{"telit", "1"}}) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.wrong_at);
        // Address and port both come from n, so each case talks to its own simulator endpoint.
        const std::string ip = "127.0.11." + std::to_string(10 + n);
        Wireless_Run run(ip, 47110 + n++, c.radio, 1, {"--mbus-wrong-answer", c.wrong_at});
        ASSERT_TRUE(run.started);
        // A wrong answer must end the scan on its own, without any stop call.
        ASSERT_TRUE(eventually([&] { return !run.engine->FInScan(); }));
        // Result 2 marks the failed configuration, as opposed to 1 after a normal stop.
        EXPECT_EQ(run.engine->FResult(), 2);
        EXPECT_FALSE(run.engine->Wireless_Receive_Message());
        EXPECT_TRUE(run.lists.Wireless().empty());
    }
}

TEST(MbusScanWireless, AWiredScanAfterAClosedReceptionUsesAFreshPort) {
    test::TempDir meters_dir;
    test::Write_File(meters_dir / "meters.json",
                     "{\"meters\": [{\"primary\": 1, \"id\": \"12345678\", \"manufacturer\": "
                     "\"ELV\", \"version\": 1, \"medium\": 7, \"telegrams\": [\"0C 13 11 00 00 "
                     "00\"]}]}");
    Wireless_Run run("127.0.11.20", 47120, "telit", 1,
                     {"--meters", (meters_dir / "meters.json").string()});
    ASSERT_TRUE(run.started);
    auto& engine = *run.engine;
    ASSERT_TRUE(eventually([&] { return run.lists.Wireless().size() == 3; }));
    // The window closes during reception: the worker stops, the converter keeps sending
    // telegrams to the port the engine had bound.
    engine.Clear_In_Scan();
    std::this_thread::sleep_for(100ms);
    // Stop_Scan must be called only once even if address 2 is reported again; exchange lets only
    // the first report through.
    std::atomic<bool> stop_sent{false};
    // This is the same converter address over Ethernet, now used for a wired primary scan; the
    // simulator was also given the meter file.
    ASSERT_TRUE(engine.Start_Scan(
        TScanType::saPrimaryAddress, TSelectHard::shEthernet,
        [&](int kind, std::uint32_t id, int, int) {
            if (kind == 2 && id == 2 && !stop_sent.exchange(true)) {
                engine.Stop_Scan();
            }
        },
        true, 0, false, 1, false, false, 1, 2400, "127.0.11.20"));
    ASSERT_TRUE(eventually([&] { return !engine.FInScan(); }, 60s));
    EXPECT_EQ(engine.FResult(), 1);
    const auto wired = run.lists.Wired();
    // Only the meter at primary address 1 is found before the stop at address 2.
    ASSERT_EQ(wired.size(), 1u);
    EXPECT_EQ(wired[0].Secondary_Addresss, "12345678");
}

}  // namespace
