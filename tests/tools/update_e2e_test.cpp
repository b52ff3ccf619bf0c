#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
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
        EXPECT_EQ(process_->Read_Line(5s), "converter-sim: ready");
    }

    int port() const { return port_; }

    // Stops it as a user would and returns everything it printed.
    std::string Stop() {
        process_->Signal(SIGTERM);
        auto out = process_->Read_Rest(5s);
        EXPECT_EQ(process_->Wait(5s), 0) << out;
        return out;
    }

private:
    std::optional<test::Child_Process> process_;
    int port_ = 0;
};

struct Run_Result {
    std::optional<int> status;
    std::string out;
    std::chrono::milliseconds took;
};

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
    void SetUp() override {
        Write_Bytes(dir_ / "SimX9M31.sim", firmware_);
        Write_Bytes(dir_ / "bank1.bin", test::Valid_Bank1());
        Write_Bytes(dir_ / "bank2.bin", test::Valid_Bank2());
    }

    // "Firmware + Configuration" with read-back, as the update window writes it.
    std::filesystem::path Write_Job(const std::string& ip, int port, int port_sec) {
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
    EXPECT_EQ(regions.at(0x7A00),
              (Bytes{static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                     static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)}));
}

TEST_F(UpdateEndToEnd, LostRequestsAreRepeated) {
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
    const auto run = Run_Updater(Write_Job(kSilentAddress, 2008, 2007));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("no answer from 127.0.0.201 on port 2008 or 2007"), std::string::npos)
        << run.out;
    EXPECT_LT(run.took, 6s);
}

TEST_F(UpdateEndToEnd, ReadBackMismatch) {
    Simulator sim(dir_ / "dump.txt", {"--corrupt-reads"});
    const auto run = Run_Updater(Write_Job(kSimAddress, sim.port(), sim.port() + 1));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Update FAILED: operation 1: read back mismatch at 0x08000"),
              std::string::npos)
        << run.out;
    sim.Stop();
}

TEST_F(UpdateEndToEnd, UnusableOperationsFiles) {
    const auto missing_data = [&] {
        const auto xml = Write_Job(kSilentAddress, 2008, 2007);
        std::filesystem::remove(dir_ / "bank2.bin");
        return xml;
    };
    const auto not_xml = [&] {
        test::Write_File(dir_ / "bad.xml", "<Ethernet_Update><Operations>");
        return dir_ / "bad.xml";
    };
    struct Case {
        std::function<std::filesystem::path()> make;
        const char* message_part;
    };
    const Case cases[] = {
        {[&] { return dir_ / "none.xml"; }, "cannot open"},
        {not_xml, "not well-formed XML"},
        {missing_data, "bank2.bin"},
    };
    for (const auto& c : cases) {
        const auto run = Run_Updater(c.make());
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.out.find("Update FAILED"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.message_part), std::string::npos) << run.out;
    }
}

}  // namespace
