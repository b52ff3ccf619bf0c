/*
 * Checks the serial side of scanning. Serial_Frame_Assembler rebuilds wired frames from single
 * bytes, line settings are chosen per baud rate and parity code, and TMBusScanDecode runs full
 * primary and secondary scans against a simulator on a pseudo-terminal. Serial_Run owns the
 * simulator, the engine and the notes its callback records. Tests build one, call Start and then
 * Wait_End before they read the notes, the meter lists and the simulator's trace.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mbus/scan_engine.h"
#include "mbus/serial_frames.h"
#include "mbus_test_util.h"
#include "sim_process.h"
#include "support/temp_dir.h"

namespace {

using namespace core::mbus;
using namespace std::chrono_literals;
using State = Serial_Frame_Assembler::State;

TEST(MbusSerialFrames, AssemblyAndDamage) {
    struct Case {
        const char* name;
        const char* hex;
        State state;
    };
    const Case cases[] = {
        {"acknowledgement", "E5", State::Complete},
        {"two acknowledgements at once", "E5 E5", State::Garbled},
        {"short frame", "10 40 01 41 16", State::Complete},
        {"short frame with a wrong checksum", "10 40 01 42 16", State::Garbled},
        {"long frame", "68 03 03 68 53 01 50 A4 16", State::Complete},
        {"long frame cut short", "68 03 03 68 53", State::Partial},
        {"long frame lengths differ", "68 03 04", State::Garbled},
        {"bytes after a long frame", "68 03 03 68 53 01 50 A4 16 00", State::Garbled},
        {"a byte with a parity error (marked FF 00)", "FF 00 E5", State::Garbled},
        {"an escaped FF is a plain byte, not a frame start", "FF FF", State::Garbled},
        {"noise", "00", State::Garbled},
        {"nothing", "", State::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh assembler, so a Garbled state cannot leak into the next case.
        Serial_Frame_Assembler a;
        const auto bytes = test::Hex(c.hex);
        // Byte by byte, as a slow line delivers them.
        for (const auto b : bytes) {
            a.Feed(std::span<const std::uint8_t>(&b, 1));
        }
        EXPECT_EQ(a.Status(), c.state);
    }
    Serial_Frame_Assembler a;
    // FF FF decodes to a single FF, and the checksum covers the decoded byte: 53 + FF + 50 = 1A2,
    // low byte A2.
    a.Feed(test::Hex("68 03 03 68 53 FF FF 50 A2 16"));  // FF in the address, escaped
    EXPECT_EQ(a.Status(), State::Complete);
    EXPECT_EQ(a.Take(), test::Hex("68 03 03 68 53 FF 50 A2 16"));
    // Take hands over the unescaped frame and leaves the assembler empty for the next frame.
    EXPECT_EQ(a.Status(), State::Empty);
    EXPECT_EQ(Serial_Quiet_Gap_Ms(2400), 18u);
}

TEST(MbusSerialFrames, LineSettingsOfAScan) {
    // Parity code 0 is none, 1 even and 2 odd; data and stop bits stay at 8 and 1.
    EXPECT_EQ(Serial_Line_For(2400, 1), (Serial_Line{2400, 8, 'E', 1}));
    EXPECT_EQ(Serial_Line_For(9600, 0), (Serial_Line{9600, 8, 'N', 1}));
    EXPECT_EQ(Serial_Line_For(300, 2), (Serial_Line{300, 8, 'O', 1}));
}

// One callback from the scan. The expected lists below use kind 1 for the opening note, 2 for each
// address tried (with found 1 or 0) and 3 for the closing note. Search is 1 in primary scans and 2
// in secondary ones.
struct Note {
    int kind;
    std::uint32_t id;
    int found;
    int search;
    bool operator==(const Note&) const = default;
};

struct Serial_Run {
    test::TempDir dir;
    std::unique_ptr<test::Sim_Process> sim;
    Scanned_Meters lists;
    // Guards notes, which the engine's callback appends to while the test thread may read them.
    std::mutex mutex;
    std::vector<Note> notes;
    std::unique_ptr<TMBusScanDecode> engine;  // last: its threads stop first
    std::string link;

    // Starts the simulator on a link path inside the temporary directory with the given meters,
    // and builds the engine with a clock at the given speed.
    Serial_Run(const std::string& meters_json, double speed) {
        link = (dir / "ttyMBUS").string();
        test::Write_File(dir / "meters.json", meters_json);
        sim = std::make_unique<test::Sim_Process>(std::vector<std::string>{
            "--mbus-serial", link, "--meters", (dir / "meters.json").string(), "--trace"});
        engine = std::make_unique<TMBusScanDecode>(lists, Scan_Clock(speed));
        engine->Event_Run().Set();
    }

    bool Start(TScanType type, bool remote, std::int32_t baud, std::int32_t parity,
               std::uint32_t stop_after = 0) {
        // Returns false without starting a scan when the simulator never became ready.
        return sim->Ready() &&
               engine->Start_Scan(
                   type, TSelectHard::shSerial,
                   [this, stop_after](int kind, std::uint32_t id, int found, int search) {
                       {
                           // The note is recorded under the lock first and Stop_Scan is called
                           // outside it, so the note for the stopping address is always kept.
                           std::lock_guard lock(mutex);
                           notes.push_back({kind, id, found, search});
                       }
                       if (stop_after != 0 && kind == 2 && id == stop_after) {
                           engine->Stop_Scan();
                       }
                   },
                   remote, 0, false, 10, false, false, parity, baud, link);
    }

    // Polls FInScan every 5 ms; false means the scan was still running when the deadline passed.
    bool Wait_End(std::chrono::seconds limit = 120s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (engine->FInScan()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Returns a copy so the caller can inspect the notes while the engine keeps appending.
    std::vector<Note> Notes() {
        std::lock_guard lock(mutex);
        return notes;
    }
};

// Builds one meter entry for the simulator's meter file; records becomes its single telegram.
std::string meter_json(int primary, const std::string& id, const std::string& records) {
    return "{\"primary\": " + std::to_string(primary) + ", \"id\": \"" + id +
           "\", \"manufacturer\": \"ELV\", \"version\": 1, \"medium\": 7, \"telegrams\": [\"" +
           records + "\"]}";
}

TEST(MbusScanSerial, PrimarySearchFindsTheMetersAtTheChosenLineSettings) {
    // A pseudo-terminal keeps the speed and 8 data bits but always reports no parity (the
    // parity the engine asks for is checked on its own above).
    struct Case {
        std::int32_t baud;
        std::int32_t parity;
        const char* line;
    };
    for (const auto& c : {Case{2400, 1, "serial line 2400 8"}, Case{300, 2, "serial line 300 8"}}) {
        SCOPED_TRACE(c.line);
        Serial_Run run("{\"meters\": [" + meter_json(2, "12345678", "0C 13 22 00 00 00") + ", " +
                           meter_json(3, "87654321", "0C 13 33 00 00 00") + "]}",
                       25.0);
        // Stops after the note for address 4, once both meters at addresses 2 and 3 have been
        // reached.
        ASSERT_TRUE(run.Start(TScanType::saPrimaryAddress, true, c.baud, c.parity, 4));
        ASSERT_TRUE(run.Wait_End());
        EXPECT_EQ(run.engine->FResult(), 1);
        const auto wired = run.lists.Wired();
        ASSERT_EQ(wired.size(), 2u);
        EXPECT_EQ(wired[0].Primary_Addresss, 2);
        EXPECT_EQ(wired[1].Secondary_Addresss, "87654321");
        const auto notes = run.Notes();
        // Address 3 answered; address 1 was tried and nothing answered.
        EXPECT_NE(std::find(notes.begin(), notes.end(), Note{2, 3, 1, 1}), notes.end());
        EXPECT_NE(std::find(notes.begin(), notes.end(), Note{2, 1, 0, 1}), notes.end());
        // The closing note still comes last even though the scan was stopped.
        EXPECT_EQ(notes.back(), (Note{3, 0, 0, 1}));
        const auto out = run.sim->Output();
        EXPECT_NE(out.find(c.line), std::string::npos) << out.substr(0, 2000);
        // No analyzer commands on a serial line: the first frame is the SND_NKE to all.
        EXPECT_NE(out.find("serial <- 10 40 FF 3F 16"), std::string::npos);
        EXPECT_EQ(out.find("54 6F 6C 76 65 78"), std::string::npos);  // "Tolvex"
    }
}

TEST(MbusScanSerial, SecondarySearchTellsCollidingMetersApart) {
    // The two identifications differ in one digit only, so the secondary search must get past a
    // collision; the notes show exactly one find each between the opening and closing notes.
    Serial_Run run("{\"meters\": [" + meter_json(1, "12345678", "0C 13 01 00 00 00") + ", " +
                       meter_json(2, "12395678", "0C 13 02 00 00 00") + "]}",
                   25.0);
    ASSERT_TRUE(run.Start(TScanType::saSecondaryAddress, true, 2400, 1));
    ASSERT_TRUE(run.Wait_End(300s));
    const std::vector<Note> expected = {
        {1, 0, 0, 2}, {2, 0x12345678, 1, 2}, {2, 0x12395678, 1, 2}, {3, 0, 0, 2}};
    EXPECT_EQ(run.Notes(), expected);
    EXPECT_EQ(run.lists.Wired().size(), 2u);
}

TEST(MbusScanSerial, ASilentBusEndsWithEveryAddressNotFoundInTheProtocolsTime) {
    // No meters and a faster clock: every primary address from 0 to 250 must be tried and must
    // time out.
    Serial_Run run("{\"meters\": []}", 200.0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.Start(TScanType::saPrimaryAddress, false, 2400, 1));
    ASSERT_TRUE(run.Wait_End());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::vector<Note> expected = {{1, 0, 0, 1}};
    for (std::uint32_t a = 0; a <= 250; ++a) {
        expected.push_back({2, a, 0, 1});
    }
    expected.push_back({3, 0, 0, 1});
    EXPECT_EQ(run.Notes(), expected);
    EXPECT_TRUE(run.lists.Wired().empty());
    // Each address waited for its pause and the telegram time-out (3245000 / 2400 + 450 ms).
    const auto protocol = run.engine->Clock().Real_Duration(251 * (500 + 1802));
    // 251 × 2302 = 577802 ms of scan time, converted to wall time by the engine's own clock;
    // finishing sooner would mean a wait was skipped.
    EXPECT_GE(elapsed, protocol);
}

TEST(MbusScanSerial, RefusedWithoutTheDeviceAndForWirelessScans) {
    Scanned_Meters lists;
    TMBusScanDecode engine(lists, Scan_Clock(25.0));
    // A device path that does not exist is refused at start and leaves no scan running.
    EXPECT_FALSE(engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shSerial, {}, false, 0,
                                   false, 1, false, false, 1, 2400, "/nonexistent/ttyMBUS"));
    EXPECT_FALSE(engine.FInScan());
    // Wireless scans are refused over a serial selection.
    EXPECT_FALSE(
        engine.Start_Scan_Wireless(TSelectHard::shSerial, "/dev/null", {}, false, 0, 1, 502));
    EXPECT_FALSE(engine.FInScan());
}

}  // namespace
