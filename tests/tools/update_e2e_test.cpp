/*
 * Runs the ethernet updater program end to end against converter-sim on loopback addresses.
 * Simulator starts the sim on a free boot port and reads that port from the sim's first output
 * line. Write_Job writes a job file naming three files in the test's temp dir, and Run_Updater
 * runs the updater on a job and collects its output, exit status and duration. The tests cover a
 * full update checked against the sim's memory dump, dropped requests, a device that never
 * answers, corrupted read-back, unusable job or data files, one updater per device, and the window
 * that stays open after a failure. Each test points the updater's lock directory at its own temp
 * dir in SetUp.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "device/sparse_memory.h"
#include "device/update_protocol.h"
#include "device/update_test_util.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Loopback addresses of these tests; nothing ever listens on kSilentAddress.
constexpr const char* kSimAddress = "127.0.0.23";
// Updates aimed at this address get no answer, so any test that contacts it pays for every retry.
constexpr const char* kSilentAddress = "127.0.0.201";

void Write_Bytes(const std::filesystem::path& file, const Bytes& bytes) {
    test::Write_File(file, std::string(bytes.begin(), bytes.end()));
}

// A converter-sim on kSimAddress with a free boot port, dumping into the test's folder.
class Simulator {
public:
    Simulator(const std::filesystem::path& dump, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {CONVERTER_SIM_EXE, "--address", kSimAddress,
                                         "--boot-port",     "0",         "--dump",
                                         dump.string(),     "--seconds", "60"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_.emplace(argv);
        const auto line = process_->Read_Line(5s).value_or("");
        const auto colon = line.rfind(':');
        port_ = colon == std::string::npos ? 0 : std::stoi(line.substr(colon + 1));
        EXPECT_NE(line.find("boot loader on 127.0.0.23:"), std::string::npos) << line;
        // The sim must print "ready" before the updater is started against it.
        EXPECT_EQ(process_->Read_Line(5s), "converter-sim: ready");
    }

    int port() const { return port_; }

    // Stops it as a user would and returns everything it printed.
    std::string Stop() {
        // The sim must treat SIGTERM as a normal stop and exit with 0. Its output is read fully
        // before Wait so the pipe cannot block it.
        process_->Signal(SIGTERM);
        auto out = process_->Read_Rest(5s);
        EXPECT_EQ(process_->Wait(5s), 0) << out;
        return out;
    }

private:
    // std::optional lets the non-copyable Child_Process be built in the constructor body, once
    // argv is complete.
    std::optional<test::Child_Process> process_;
    int port_ = 0;
};

struct Run_Result {
    std::optional<int> status;
    std::string out;
    std::chrono::milliseconds took;
};

// The measured time covers start, reading and waiting. status is empty when the updater still runs
// 5 s after its output ended or the 30 s read ran out.
Run_Result Run_Updater(const std::filesystem::path& xml) {
    const auto start = std::chrono::steady_clock::now();
    test::Child_Process updater({ETHERNET_UPDATE_EXE, "--file", xml.string()});
    Run_Result r;
    r.out = updater.Read_Rest(30s);
    r.status = updater.Wait(5s);
    r.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return r;
}

class UpdateEndToEnd : public ::testing::Test {
protected:
    // The environment variable is set for this process, and each updater started later inherits
    // it.
    void SetUp() override {
        // The updaters of this test lock their devices among themselves only.
        ::setenv("ETHERNET_UPDATE_LOCK_DIR", dir_.path().c_str(), 1);
        Write_Bytes(dir_ / "SimX9M31.sim", firmware_);
        Write_Bytes(dir_ / "bank1.bin", test::Valid_Bank1());
        Write_Bytes(dir_ / "bank2.bin", test::Valid_Bank2());
    }

    // "Firmware + Configuration" with read-back, as the update window writes it.
    std::filesystem::path Write_Job(const std::string& ip, int port, int port_sec) {
        // The job writes the firmware at 0x8000 with type "1" and the two banks at 0x07000 and
        // 0x80000 with type "2". The flags are passed to Operations_Xml as they stand.
        const auto xml = dir_ / "Ethernet_Update.xml";
        test::Write_File(
            xml,
            test::Operations_Xml(ip, port, port_sec,
                                 {{dir_ / "SimX9M31.sim", "0x8000", "1", true, true, false, false},
                                  {dir_ / "bank1.bin", "0x07000", "2", true, false, true, false},
                                  {dir_ / "bank2.bin", "0x80000", "2", true, false, false, true}}));
        return xml;
    }

    test::TempDir dir_;
    Bytes firmware_ = test::Pattern(3000, 5);
};

// Besides the three files, the dump must hold two 4-byte regions written by the update, at 0x7810
// and at 0x7A00, five regions in all.
TEST_F(UpdateEndToEnd, SimulatorHoldsEveryFileAfterTheUpdate) {
    Simulator sim(dir_ / "dump.txt");
    const auto run = Run_Updater(Write_Job(kSimAddress, sim.port(), sim.port() + 1));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Update OK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("read back: identical"), std::string::npos) << run.out;
    const auto sim_out = sim.Stop();
    EXPECT_NE(sim_out.find("go to application: bank 1 valid"), std::string::npos) << sim_out;

    std::string error;
    const auto memory = core::device::Memory_From_Text(test::Read_File(dir_ / "dump.txt"), &error);
    ASSERT_TRUE(memory) << error;
    const auto& regions = memory->Regions();
    ASSERT_EQ(regions.size(), 5U) << test::Read_File(dir_ / "dump.txt");
    EXPECT_EQ(regions.at(0x8000), firmware_);
    EXPECT_EQ(regions.at(0x7000), test::Valid_Bank1());
    EXPECT_EQ(regions.at(0x80000), test::Valid_Bank2());
    EXPECT_EQ(regions.at(0x7810), (Bytes{0, 0, 0, 1}));
    const auto crc = core::device::Crc32(firmware_);
    // The firmware's CRC32 is stored lowest byte first. A CRC of 0x11223344 would be stored as
    // 0x44, 0x33, 0x22, 0x11.
    EXPECT_EQ(regions.at(0x7A00),
              (Bytes{static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                     static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)}));
}

TEST_F(UpdateEndToEnd, LostRequestsAreRepeated) {
    // With --drop-every 4, the sim ignores every fourth request. The update still exits 0 only if
    // the updater sends those requests again, and the 8192 bytes read back at 0x80000 must equal
    // bank 2.
    Simulator sim(dir_ / "dump.txt", {"--drop-every", "4"});
    const auto xml = dir_ / "Ethernet_Update.xml";
    test::Write_File(xml, test::Operations_Xml(kSimAddress, sim.port(), sim.port() + 1,
                                               {{dir_ / "bank2.bin", "0x80000", "2", true}}));
    const auto run = Run_Updater(xml);
    EXPECT_EQ(run.status, 0) << run.out;
    sim.Stop();
    const auto memory = core::device::Memory_From_Text(test::Read_File(dir_ / "dump.txt"));
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->Read(0x80000, 8192), test::Valid_Bank2());
}

TEST_F(UpdateEndToEnd, NothingListening) {
    // With no device, the updater exits 1 and names both ports it tried. The 6 s bound limits how
    // long its retries may take.
    const auto run = Run_Updater(Write_Job(kSilentAddress, 2008, 2007));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("no answer from 127.0.0.201 on port 2008 or 2007"), std::string::npos)
        << run.out;
    EXPECT_LT(run.took, 6s);
}

TEST_F(UpdateEndToEnd, ReadBackMismatch) {
    // With --corrupt-reads, the first operation's read-back at 0x08000 differs, so the update
    // fails with 1.
    Simulator sim(dir_ / "dump.txt", {"--corrupt-reads"});
    const auto run = Run_Updater(Write_Job(kSimAddress, sim.port(), sim.port() + 1));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Update FAILED: operation 1: read back mismatch at 0x08000"),
              std::string::npos)
        << run.out;
    sim.Stop();
}

TEST_F(UpdateEndToEnd, UnusableOperationsFiles) {
    // The job is written first and bank2.bin is removed afterwards, so the job names a data file
    // that does not exist.
    const auto missing_data = [&] {
        const auto xml = Write_Job(kSilentAddress, 2008, 2007);
        std::filesystem::remove(dir_ / "bank2.bin");
        return xml;
    };
    const auto not_xml = [&] {
        // This file is cut off inside the Operations element, so it is not well-formed XML.
        test::Write_File(dir_ / "bad.xml", "<Ethernet_Update><Operations>");
        return dir_ / "bad.xml";
    };
    struct Case {
        std::function<std::filesystem::path()> make;
        const char* message_part;
    };
    // An operation whose file is `file`, against a device address nobody answers on: any
    // contact would cost seconds of repeated requests.
    const auto operation_file = [&](const std::filesystem::path& file) {
        // file is captured by value, so each case keeps its own path. dir_ is reached through the
        // fixture by reference.
        return [&, file] {
            const auto xml = dir_ / "op.xml";
            test::Write_File(xml, test::Operations_Xml(kSilentAddress, 2008, 2007,
                                                       {{file, "0x80000", "2", false}}));
            return xml;
        };
    };
    std::filesystem::create_directory(dir_ / "folder");
    // A FIFO with no writer would block a reader, so the updater must detect the file's type
    // without reading it.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // Sparse: no disk space is used, but reading it whole would take a gigabyte of memory.
    test::Write_File(dir_ / "huge.bin", "");
    // 1ULL << 30 is 1073741824 bytes, the number in the expected message, against the 1048576
    // allowed.
    std::filesystem::resize_file(dir_ / "huge.bin", 1ULL << 30);
    // 0x100000 - 0x80000 + 1 = 524289 bytes. Written from 0x80000, this data ends one byte past
    // the 1048576-byte memory.
    test::Write_File(dir_ / "over.bin", std::string(0x100000 - 0x80000 + 1, '\x5A'));
    const Case cases[] = {
        {[&] { return dir_ / "none.xml"; }, "cannot open"},
        {not_xml, "not well-formed XML"},
        {missing_data, "bank2.bin"},
        {[&] { return dir_ / "folder"; }, "is a folder, not a file"},
        {[&] { return dir_ / "fifo"; }, "is a FIFO, not a file"},
        {[] { return std::filesystem::path("/dev/zero"); }, "is a device, not a file"},
        {operation_file(dir_ / "folder"), "folder: is a folder, not a file"},
        {operation_file(dir_ / "fifo"), "fifo: is a FIFO, not a file"},
        {operation_file("/dev/zero"), "/dev/zero: is a device, not a file"},
        {operation_file(dir_ / "huge.bin"),
         "huge.bin: holds 1073741824 bytes, more than the 1048576 allowed"},
        {operation_file(dir_ / "over.bin"),
         "(524289 bytes from 0x80000) does not fit the device's memory of 1048576 bytes"},
    };
    // Every case must exit 2 with "Update FAILED" and its own message. Finishing in under 2 s
    // shows that no device was contacted.
    for (const auto& c : cases) {
        const auto run = Run_Updater(c.make());
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.out.find("Update FAILED"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.message_part), std::string::npos) << run.out;
        EXPECT_LT(run.took, 2s) << run.out;
    }
}

// While one updater writes into a device, a second one aimed at the same address is refused at
// once; the lock goes with its process, however that ends.
TEST_F(UpdateEndToEnd, OneUpdaterPerDevice) {
    // Every second datagram lost: the first update takes a few seconds.
    Simulator sim(dir_ / "dump.txt", {"--drop-every", "2"});
    const auto xml = dir_ / "Ethernet_Update.xml";
    test::Write_File(xml, test::Operations_Xml(kSimAddress, sim.port(), sim.port() + 1,
                                               {{dir_ / "bank2.bin", "0x80000", "2", true}}));
    // Lines are read until one starts with "Operation 1/1", which marks the first updater as busy
    // with the device. If 5 s pass without a line, or the output ends, the test fails and shows
    // what was seen.
    const auto wait_for_transfer = [](test::Child_Process& updater) {
        std::string seen;
        while (const auto line = updater.Read_Line(5s)) {
            seen += *line + "\n";
            if (line->starts_with("Operation 1/1")) {
                return true;
            }
        }
        ADD_FAILURE() << "the transfer did not start: " << seen;
        return false;
    };

    test::Child_Process first({ETHERNET_UPDATE_EXE, "--file", xml.string()});
    ASSERT_TRUE(wait_for_transfer(first));
    // The second updater runs while the first one is mid-transfer. It must be refused with status
    // 1 within 2 s, without reaching "Update OK".
    const auto second = Run_Updater(xml);
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_NE(second.out.find("Update FAILED: another update of the device 127.0.0.23 is "
                              "running on this computer"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(second.out.find("Update OK"), std::string::npos) << second.out;
    EXPECT_LT(second.took, 2s);
    // The first updater, slowed by every second datagram being lost, must still finish with 0.
    const auto first_out = first.Read_Rest(30s);
    EXPECT_EQ(first.Wait(5s), 0) << first_out;
    EXPECT_NE(first_out.find("Update OK"), std::string::npos) << first_out;

    test::Child_Process killed({ETHERNET_UPDATE_EXE, "--file", xml.string()});
    ASSERT_TRUE(wait_for_transfer(killed));
    // The killed updater's Wait gives -1, as for any death by signal. A new run then succeeds,
    // which shows that a lock held by a killed process does not stay behind.
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(5s), -1);
    const auto after = Run_Updater(xml);
    EXPECT_EQ(after.status, 0) << after.out;
    sim.Stop();
}

// Started as the configurator starts it (no arguments, no terminal, a display), the updater
// shows a window; after a failure that window waits for the user instead of closing itself.
TEST_F(UpdateEndToEnd, FailureWindowStaysUntilClosed) {
    // A copy of the updater goes into its own folder, with the job beside it under the name
    // Ethernet_Update.xml. The job's data file is a folder, so the update fails without contacting
    // a device.
    const auto app = dir_ / "app";
    std::filesystem::create_directory(app);
    std::filesystem::copy_file(ETHERNET_UPDATE_EXE, app / "Ethernet_Update");
    std::filesystem::create_directory(dir_ / "folder");
    test::Write_File(app / "Ethernet_Update.xml",
                     test::Operations_Xml(kSilentAddress, 2008, 2007,
                                          {{dir_ / "folder", "0x80000", "2", false}}));
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::Child_Process updater({(app / "Ethernet_Update").string()});
    // Longer than the wait after which the window used to close itself.
    EXPECT_EQ(updater.Wait(16s), std::nullopt) << updater.Read_Rest(1s);
    updater.Signal(SIGTERM);
    // After SIGTERM the updater must exit within 5 s.
    EXPECT_NE(updater.Wait(5s), std::nullopt);
}

}  // namespace
