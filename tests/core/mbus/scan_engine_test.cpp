/*
 * Runs the M-Bus scan engine over Ethernet against a simulator process started with its own
 * loopback address, or in the last test against an in-process UDP peer. The tests check the
 * callback notes, the scanned meter list, FResult and the frames the simulator traces. The
 * engine's threads call the Recorder's callback, which stores notes under a mutex and may run an
 * extra hook that stops or aborts the scan; wait_end polls FInScan until the scan is over. In the
 * expectations, kind 1 opens a scan, kind 2 reports one address or meter, and kind 3 closes it;
 * the search field is 1 for primary and 2 for secondary.
 */
#include "mbus/scan_engine.h"

#include <gtest/gtest.h>

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mbus_test_util.h"
#include "sim_process.h"
#include "support/temp_dir.h"

namespace {

using namespace core::mbus;
using namespace std::chrono_literals;

// The engine's clock runs this much faster than real time: a full primary search takes about
// six seconds. The remote flag's extra 10 s keep the time-outs at 0.4 s or more in real time, so
// that a busy machine does not turn a converter's answer into a time-out; the simulator answers
// every frame, so they only show where nothing answers.
constexpr double kSpeed = 25.0;

// One callback call; the defaulted == lets whole note lists be compared.
struct Note {
    int kind;
    std::uint32_t id;
    int found;
    int search;
    bool operator==(const Note&) const = default;
};

class Recorder {
public:
    // The lambda captures this, so the Recorder must outlive the engine's threads. Only the push
    // runs under the lock; the hook runs after it, so it can call Stop_Scan or Abort_Scan without
    // holding the recorder's mutex.
    TMBusScanDecode::Slave_List_Callback Callback(std::function<void(const Note&)> also = {}) {
        return [this, also](int kind, std::uint32_t id, int found, int search) {
            const Note n{kind, id, found, search};
            {
                std::lock_guard lock(mutex_);
                notes_.push_back(n);
            }
            if (also) {
                also(n);
            }
        };
    }
    // Returns a copy taken under the lock, a snapshot that stays valid while the engine adds more
    // notes.
    std::vector<Note> Notes() {
        std::lock_guard lock(mutex_);
        return notes_;
    }

private:
    std::mutex mutex_;
    std::vector<Note> notes_;
};

// Polls every 5 ms and returns false at the deadline, so a stuck scan fails the ASSERT instead of
// hanging the test.
bool wait_end(const TMBusScanDecode& engine, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (engine.FInScan()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The defaults give a primary search that reads at most 10 telegrams per meter, with no fixed C
// field, SND_NKE or reset.
struct Wired_Settings {
    TScanType type = TScanType::saPrimaryAddress;
    std::int32_t cut_after = 10;
    bool fix_c = false;
    std::uint8_t fix_c_value = 0;
    bool snd_nke = false;
    bool app_reset = false;
};

bool start(TMBusScanDecode& engine, const std::string& ip, Recorder& recorder,
           const Wired_Settings& s = {}, std::function<void(const Note&)> also = {}) {
    // Event_Run is set before every start; the result is Start_Scan's acceptance, and 2400 is the
    // baud rate the simulator traces.
    engine.Event_Run().Set();
    return engine.Start_Scan(s.type, TSelectHard::shEthernet, recorder.Callback(std::move(also)),
                             true, s.fix_c_value, s.fix_c, s.cut_after, s.snd_nke, s.app_reset, 1,
                             2400, ip);
}

// A meter of the simulator's file; its telegrams are record areas.
std::string meter_json(int primary, const std::string& id, const std::vector<std::string>& t) {
    // Joins the hex strings into a quoted, comma-separated JSON array; the texts are inserted
    // without escaping, so they must hold no quotes.
    std::string telegrams;
    for (const auto& hex : t) {
        telegrams += (telegrams.empty() ? "\"" : ", \"") + hex + "\"";
    }
    return "{\"primary\": " + std::to_string(primary) + ", \"id\": \"" + id +
           "\", \"manufacturer\": \"ELV\", \"version\": 1, \"medium\": 7, \"telegrams\": [" +
           telegrams + "]}";
}

// Writes {"meters": [...]} to meters.json in the test's folder and returns the path for the
// simulator's --meters option.
std::string meters_file(const test::TempDir& dir, const std::vector<std::string>& meters) {
    std::string body;
    for (const auto& m : meters) {
        body += (body.empty() ? "" : ",\n") + m;
    }
    const auto path = dir.path() / "meters.json";
    test::Write_File(path, "{\"meters\": [" + body + "]}");
    return path.string();
}

// Values of the BCD volume records (DIF 0C) of a meter, in order.
std::vector<std::int32_t> volumes(const TSlave_MBus& m) {
    // Keeps dato_A of each record whose dimension is 0x0C, in order; kThreeTelegrams therefore
    // gives 0x11, 0x22 and 0x33.
    std::vector<std::int32_t> v;
    for (const auto& r : m.List_Var) {
        if (r.dimension == 0x0C) {
            v.push_back(r.dato_A);
        }
    }
    return v;
}

// Three telegrams: the first two end with "more records follow".
const std::vector<std::string> kThreeTelegrams = {"0C 13 11 00 00 00 1F", "0C 13 22 00 00 00 1F",
                                                  "0C 13 33 00 00 00"};

TEST(MbusScanEngine, EmptyBusReportsEveryAddressNotFoundThenTheEnd) {
    test::Sim_Process sim({"--address", "127.0.10.1", "--analyzer", "--trace"});
    ASSERT_TRUE(sim.Ready());
    Scanned_Meters lists;
    Recorder recorder;  // outlives the engine's threads
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
    ASSERT_TRUE(start(engine, "127.0.10.1", recorder));
    EXPECT_FALSE(start(engine, "127.0.10.1", recorder));  // refused while scanning
    ASSERT_TRUE(wait_end(engine));

    // One start note, then addresses 0 through 250 each not found, then the end note.
    std::vector<Note> expected = {{1, 0, 0, 1}};
    for (std::uint32_t a = 0; a <= 250; ++a) {
        expected.push_back({2, a, 0, 1});
    }
    expected.push_back({3, 0, 0, 1});
    EXPECT_EQ(recorder.Notes(), expected);
    EXPECT_EQ(engine.FResult(), 1);
    EXPECT_TRUE(lists.Wired().empty());
    const auto out = sim.Output();
    EXPECT_EQ(test::Count(out, "analyzer <- 10 40 FF 3F 16"), 1);  // SND_NKE to all first
    EXPECT_NE(out.find("analyzer baud 2400 parity 2"), std::string::npos);
    EXPECT_NE(out.find("analyzer <- 10 7B FA 75 16"), std::string::npos);  // address 250
    EXPECT_EQ(out.find("analyzer <- 10 7B FB"), std::string::npos);
    EXPECT_EQ(test::Count(out, "analyzer <- 54 6F 6C 76 65 78 5F 44 69 73"), 1);  // "Tolvex_Dis"
}

TEST(MbusScanEngine, MoreRecordsFollowAlternateTheFcbUntilCutAfter) {
    test::TempDir dir;
    const auto file = meters_file(dir, {meter_json(3, "12345678", kThreeTelegrams)});
    test::Sim_Process sim({"--address", "127.0.10.2", "--meters", file, "--trace"});
    ASSERT_TRUE(sim.Ready());

    struct Case {
        std::int32_t cut_after;
        std::vector<std::int32_t> volumes;
        int req_7b;
        int req_5b;
    };
    // Each cut_after limits the telegrams read: 10 reads all three with two requests of one C
    // field and one of the other, 2 reads two, and 1 reads only the first.
    for (const auto& c :
         {Case{10, {0x11, 0x22, 0x33}, 2, 1}, Case{2, {0x11, 0x22}, 1, 1}, Case{1, {0x11}, 1, 0}}) {
        SCOPED_TRACE(c.cut_after);
        // The simulator lives across the cases, so the trace up to this point is saved and cut off
        // below to leave only this case's frames.
        const auto before = sim.Output(0ms);
        Scanned_Meters lists;
        Recorder recorder;  // outlives the engine's threads
        TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
        Wired_Settings s;
        s.cut_after = c.cut_after;
        // Stops once address 4 is reported, so a case does not walk the empty bus up to 250.
        ASSERT_TRUE(start(engine, "127.0.10.2", recorder, s, [&](const Note& n) {
            if (n.kind == 2 && n.id == 4) {
                engine.Stop_Scan();  // the rest of the bus is empty
            }
        }));
        ASSERT_TRUE(wait_end(engine));
        const auto wired = lists.Wired();
        ASSERT_EQ(wired.size(), 1u);
        EXPECT_EQ(wired[0].Primary_Addresss, 3);
        EXPECT_EQ(wired[0].Secondary_Addresss, "12345678");
        EXPECT_EQ(wired[0].descManufacture, "ELV");
        EXPECT_EQ(volumes(wired[0]), c.volumes);
        const auto notes = recorder.Notes();
        // Meter 3 is reported found and address 2 not found.
        EXPECT_NE(std::find(notes.begin(), notes.end(), Note{2, 3, 1, 1}), notes.end());
        EXPECT_NE(std::find(notes.begin(), notes.end(), Note{2, 2, 0, 1}), notes.end());
        // A stop in the primary search still reports the end.
        EXPECT_EQ(notes.back(), (Note{3, 0, 0, 1}));
        const auto out = sim.Output().substr(before.size());
        EXPECT_EQ(test::Count(out, "<- 10 7B 03 7E 16"), c.req_7b);
        EXPECT_EQ(test::Count(out, "<- 10 5B 03 5E 16"), c.req_5b);
    }
}

TEST(MbusScanEngine, FixedCFieldResetAndSndNke) {
    test::TempDir dir;
    const auto file = meters_file(dir, {meter_json(0, "00000001", kThreeTelegrams)});
    test::Sim_Process sim({"--address", "127.0.10.3", "--meters", file, "--trace"});
    ASSERT_TRUE(sim.Ready());
    Scanned_Meters lists;
    Recorder recorder;  // outlives the engine's threads
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
    Wired_Settings s;
    s.cut_after = 3;
    s.fix_c = true;
    s.fix_c_value = 0;  // "0x5X"
    s.app_reset = true;
    s.snd_nke = true;
    // Stops at the first address report, after the meter at 0 has been read.
    ASSERT_TRUE(start(engine, "127.0.10.3", recorder, s, [&](const Note& n) {
        if (n.kind == 2) {
            engine.Stop_Scan();
        }
    }));
    ASSERT_TRUE(wait_end(engine));
    const auto out = sim.Output();
    // Reset, SND_NKE, then REQ_UD2 with the same C three times: the meter repeats its telegram.
    const auto reset = out.find("analyzer <- 68 03 03 68 53 00 50 A3 16");
    const auto nke = out.find("analyzer <- 10 40 00 40 16");
    ASSERT_NE(reset, std::string::npos);
    ASSERT_NE(nke, std::string::npos);
    EXPECT_LT(reset, nke);
    EXPECT_EQ(test::Count(out, "analyzer <- 10 5B 00 5B 16"), 3);
    EXPECT_EQ(test::Count(out, "analyzer <- 10 7B"), 0);
    const auto wired = lists.Wired();
    ASSERT_EQ(wired.size(), 1u);
    // Because the C field never changes, the meter repeats its first telegram each time.
    EXPECT_EQ(volumes(wired[0]), (std::vector<std::int32_t>{0x11, 0x11, 0x11}));
}

TEST(MbusScanEngine, SecondarySearchSeparatesMetersAtTheirFirstDifferentDigit) {
    test::TempDir dir;
    const auto file = meters_file(dir, {meter_json(1, "12345678", {"0C 13 01 00 00 00"}),
                                        meter_json(2, "12395678", {"0C 13 02 00 00 00"}),
                                        meter_json(3, "87654321", {"0C 13 03 00 00 00"})});
    test::Sim_Process sim({"--address", "127.0.10.4", "--meters", file, "--trace"});
    ASSERT_TRUE(sim.Ready());
    Scanned_Meters lists;
    Recorder recorder;  // outlives the engine's threads
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
    Wired_Settings s;
    s.type = TScanType::saSecondaryAddress;
    ASSERT_TRUE(start(engine, "127.0.10.4", recorder, s));
    ASSERT_TRUE(wait_end(engine));

    // A secondary search reports only the meters found, each with its identification read as a hex
    // number; it sends no not-found note per address.
    const std::vector<Note> expected = {{1, 0, 0, 2},
                                        {2, 0x12345678, 1, 2},
                                        {2, 0x12395678, 1, 2},
                                        {2, 0x87654321, 1, 2},
                                        {3, 0, 0, 2}};
    EXPECT_EQ(recorder.Notes(), expected);
    const auto wired = lists.Wired();
    ASSERT_EQ(wired.size(), 3u);
    EXPECT_EQ(wired[0].Secondary_Addresss, "12345678");
    EXPECT_EQ(wired[1].Secondary_Addresss, "12395678");
    EXPECT_EQ(volumes(wired[2]), std::vector<std::int32_t>{3});

    const auto out = sim.Output();
    // Builds the traced selection frame from its pattern bytes.
    const auto selection = [](const std::string& pattern) {
        return "analyzer <- 68 0B 0B 68 73 FD 52 " + pattern + " FF FF FF FF";
    };
    // "123*" selects both (collision), so the search goes down to digit 4.
    const auto collision = out.find(selection("FF FF 3F 12"));
    ASSERT_NE(collision, std::string::npos);
    EXPECT_NE(out.find("analyzer -> E5 00", collision), std::string::npos);
    EXPECT_NE(out.find(selection("FF FF 34 12")), std::string::npos);
    EXPECT_NE(out.find(selection("FF FF 39 12")), std::string::npos);
    EXPECT_EQ(out.find(selection("FF F5 34 12")), std::string::npos);  // no deeper than needed
    EXPECT_EQ(test::Count(out, "analyzer <- 10 7B FD 78 16"), 3);      // REQ_UD2 to the selected
}

TEST(MbusScanEngine, AbortStillClosesTheAnalyzerWithoutEndNotification) {
    test::Sim_Process sim({"--address", "127.0.10.5", "--analyzer", "--trace"});
    ASSERT_TRUE(sim.Ready());
    Scanned_Meters lists;
    Recorder recorder;  // outlives the engine's threads
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
    ASSERT_TRUE(start(engine, "127.0.10.5", recorder, {}, [&](const Note& n) {
        if (n.kind == 2 && n.id == 10) {
            engine.Abort_Scan();
        }
    }));
    ASSERT_TRUE(wait_end(engine));
    const auto notes = recorder.Notes();
    ASSERT_FALSE(notes.empty());
    // An abort ends without the end note, stops well before the rest of the bus, and still leaves
    // FResult at 1.
    EXPECT_EQ(notes.back(), (Note{2, 10, 0, 1}));
    EXPECT_LT(notes.size(), 15u);
    const auto out = sim.Output();
    EXPECT_EQ(test::Count(out, "analyzer -> 0A 0D 41 6E 61 6C 79 7A 65 72 5F 4D 6F 64 65 20 44"),
              1);  // "\n\rAnalyzer_Mode D(isabled)"
    EXPECT_EQ(engine.FResult(), 1);
}

TEST(MbusScanEngine, ConverterFaultsEndTheScanWithResult2) {
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        int disable_sends;
    };
    const Case cases[] = {
        {"silent", {"--mbus-silent"}, 3},
        {"wrong answer to the baud rate", {"--mbus-wrong-answer", "2"}, 1},
        {"wrong answer to the first disable", {"--mbus-wrong-answer", "1"}, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ip = "127.0.10." + std::to_string(10 + n++);
        std::vector<std::string> args = {"--address", ip, "--analyzer", "--trace"};
        args.insert(args.end(), c.fault.begin(), c.fault.end());
        test::Sim_Process sim(args);
        ASSERT_TRUE(sim.Ready());
        Scanned_Meters lists;
        Recorder recorder;  // outlives the engine's threads
        TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
        ASSERT_TRUE(start(engine, ip, recorder));
        ASSERT_TRUE(wait_end(engine));
        EXPECT_EQ(engine.FResult(), 2);
        // A converter fault at start-up ends the scan before any note; a silent converter is sent
        // the disable command three times, and a wrong answer leads to a single disable.
        EXPECT_TRUE(recorder.Notes().empty());
        EXPECT_EQ(test::Count(sim.Output(), "analyzer <- 54 6F 6C 76 65 78 5F 44 69 73"),
                  c.disable_sends);
    }
}

// A converter lost in the middle of a search (silent, or answering nonsense) ends the scan as a
// failure within a few exchanges instead of searching a dead bus to its end; the meter read
// before it is kept, no end is reported, and the analyzer is still told to close.
TEST(MbusScanEngine, ConverterLostDuringTheSearchEndsTheScanWithResult3) {
    test::TempDir dir;
    const auto file = meters_file(dir, {meter_json(1, "12345678", {"0C 13 01 00 00 00"})});
    struct Case {
        const char* name;
        TScanType type;
        std::vector<std::string> fault;  // datagrams: enable, baud, SND_NKE to all, then the bus
        std::vector<Note> notes;
    };
    // After meter 1 the converter fails, and the primary search gives up after addresses 2, 3 and
    // 4 instead of running on to 250.
    const Case cases[] = {
        {"primary, silent after meter 1",
         TScanType::saPrimaryAddress,
         {"--mbus-silent-after", "5"},
         {{1, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 1, 1}, {2, 2, 0, 1}, {2, 3, 0, 1}, {2, 4, 0, 1}}},
        {"primary, garbage after meter 1",
         TScanType::saPrimaryAddress,
         {"--mbus-garbage-after", "5"},
         {{1, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 1, 1}, {2, 2, 0, 1}, {2, 3, 0, 1}, {2, 4, 0, 1}}},
        {"secondary, silent after the meter",  // selections 0*, 1*, then the meter's telegram
         TScanType::saSecondaryAddress,
         {"--mbus-silent-after", "6"},
         {{1, 0, 0, 2}, {2, 0x12345678, 1, 2}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ip = "127.0.10." + std::to_string(30 + n++);
        std::vector<std::string> args = {"--address", ip, "--meters", file, "--trace"};
        args.insert(args.end(), c.fault.begin(), c.fault.end());
        test::Sim_Process sim(args);
        ASSERT_TRUE(sim.Ready());
        Scanned_Meters lists;
        Recorder recorder;  // outlives the engine's threads
        TMBusScanDecode engine(lists, Scan_Clock(kSpeed));
        Wired_Settings s;
        s.type = c.type;
        // Real time is measured so that giving up early is checked: well under 15 s, against a
        // full search of about six seconds of engine time per pass.
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(start(engine, ip, recorder, s));
        ASSERT_TRUE(wait_end(engine, 30s));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 15s);
        EXPECT_EQ(engine.FResult(), kResultConverterLost);
        EXPECT_EQ(recorder.Notes(), c.notes);
        const auto wired = lists.Wired();
        // The meter read before the loss stays in the list.
        ASSERT_EQ(wired.size(), 1u);
        EXPECT_EQ(wired[0].Secondary_Addresss, "12345678");
        const auto out = sim.Output();
        // The start-up's baud-rate command, then the two checks that found no converter.
        EXPECT_EQ(test::Count(out, "analyzer <- 54 6F 6C 76 65 78 5F 53 5F 4D"), 3);  // Tolvex_S_M
        EXPECT_EQ(test::Count(out, "analyzer <- 54 6F 6C 76 65 78 5F 44 69 73"), 3);  // Tolvex_Dis
    }
}

// A converter of our own that answers the analyzer commands and then every frame with an
// oversized datagram.
class Flooding_Peer {
public:
    // Binds a UDP socket at the given address on kAnalyzerPort, arms the first receive and runs
    // the io context on its own thread; io_ must stay declared before socket_, which is built from
    // it.
    explicit Flooding_Peer(const std::string& ip)
        : socket_(io_, asio::ip::udp::endpoint(asio::ip::make_address_v4(ip), kAnalyzerPort)) {
        receive();
        thread_ = std::thread([this] { io_.run(); });
    }
    // Stopping the context ends the pending receive, so the thread can be joined.
    ~Flooding_Peer() {
        io_.stop();
        thread_.join();
    }

private:
    // Known analyzer commands get their expected replies, and every other datagram, bus frames
    // included, gets 3000 bytes of 0x68. Each handled datagram re-arms the receive, and an error
    // ends the chain. Send errors are ignored.
    void receive() {
        socket_.async_receive_from(
            asio::buffer(buffer_), from_, [this](const asio::error_code& ec, std::size_t n) {
                if (ec) {
                    return;
                }
                const std::string text(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
                std::string answer(3000, '\x68');
                if (text == kEnableAnalyzer) {
                    answer = kAnalyzerEnabled;
                } else if (text.starts_with(kSetBaudPrefix)) {
                    answer = kBaudDone;
                } else if (text == kDisableAnalyzer) {
                    answer = kAnalyzerDisabled;
                }
                asio::error_code send_error;
                socket_.send_to(asio::buffer(answer), from_, 0, send_error);
                receive();
            });
    }

    asio::io_context io_;
    asio::ip::udp::socket socket_;
    // Only the commands compared above are read from this buffer, so 4096 bytes are enough.
    std::array<std::uint8_t, 4096> buffer_{};
    asio::ip::udp::endpoint from_;
    std::thread thread_;
};

TEST(MbusScanEngine, OversizedAnswersAreCutAndNotTakenForMeters) {
    Flooding_Peer peer("127.0.10.20");
    Scanned_Meters lists;
    // The tick counter wraps round during the scan.
    Recorder recorder;
    TMBusScanDecode engine(lists, Scan_Clock(kSpeed, 0xFFFFFFFFu - 2000));
    ASSERT_TRUE(start(engine, "127.0.10.20", recorder, {}, [&](const Note& n) {
        if (n.kind == 2 && n.id == 5) {
            engine.Stop_Scan();
        }
    }));
    ASSERT_TRUE(wait_end(engine));
    EXPECT_EQ(engine.FResult(), 1);
    EXPECT_TRUE(lists.Wired().empty());
    const auto notes = recorder.Notes();
    // One start note, addresses 0 through 5 none found, and the end note that a stop still sends:
    // eight notes in all.
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[6], (Note{2, 5, 0, 1}));
}

}  // namespace
