/*
 * Runs a whole update job against an in-process boot device and checks the device memory and the
 * result afterwards. Loopback_Transport passes each encoded request to the device attached at that
 * port and queues its encoded answer for the next Receive, with switches that drop requests or
 * deliver an old answer again. The fixture writes the firmware and two bank files, builds a
 * three-operation job from them and runs it while collecting log lines. Failure cases check the
 * message and whether any packet was sent.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "device/boot_device.h"
#include "device/image_pair.h"
#include "device/update_client.h"
#include "device/update_test_util.h"
#include "support/temp_dir.h"

namespace {

using namespace core::device;
using Bytes = std::vector<std::uint8_t>;

// Boot loaders reached without sockets: each endpoint may hold a device; a missing one never
// answers. Fault switches lose requests or answer twice, late.
class Loopback_Transport : public Datagram_Transport {
public:
    // Only the port selects a device; the address in the endpoint is ignored.
    void Attach(std::uint16_t port, Boot_Device& device) { devices_[port] = &device; }

    // A positive drop_every loses every n-th sent datagram; echo_stale queues the previous answer
    // again ahead of each new one; sent counts every Send, dropped or not.
    int drop_every = 0;
    bool echo_stale = false;
    int sent = 0;

    void Send(const Endpoint& to, std::span<const std::uint8_t> datagram) override {
        ++sent;
        const auto it = devices_.find(to.port);
        // A lost request never reaches the device, so the device does nothing and the client can
        // only recover by sending again.
        if (it == devices_.end() || (drop_every > 0 && sent % drop_every == 0)) {
            return;
        }
        const auto request = Decode_Packet(datagram);
        ASSERT_TRUE(request);
        // The repeated old answer is queued ahead of the new one, so the client reads the stale
        // answer first and must set it aside.
        if (echo_stale && last_answer_) {
            pending_.push_back(*last_answer_);
        }
        // A request the device does not answer leaves both the queue and the remembered last
        // answer unchanged.
        if (const auto answer = it->second->Handle(*request)) {
            last_answer_ = Encode_Packet(*answer);
            pending_.push_back(*last_answer_);
        }
    }

    std::optional<Bytes> Receive(const Endpoint&, Clock::time_point) override {
        if (pending_.empty()) {
            return std::nullopt;  // the time-out, without waiting for it
        }
        auto next = pending_.front();
        pending_.pop_front();
        return next;
    }

private:
    std::map<std::uint16_t, Boot_Device*> devices_;
    std::deque<Bytes> pending_;
    std::optional<Bytes> last_answer_;
};

class UpdateClient : public ::testing::Test {
protected:
    // Creates the three files the job names before each test; cases that need other files add them
    // later.
    void SetUp() override {
        test::Write_File(dir_ / "fw.sim", std::string(firmware_.begin(), firmware_.end()));
        const auto b1 = test::Valid_Bank1();
        const auto b2 = test::Valid_Bank2();
        test::Write_File(dir_ / "bank1.bin", std::string(b1.begin(), b1.end()));
        test::Write_File(dir_ / "bank2.bin", std::string(b2.begin(), b2.end()));
    }

    // The three operations of a firmware and configuration update, as the window writes them.
    Update_Job Full_Job(bool read_back = true) {
        // Device port 2008 with 2007 as the secondary; each operation names its file, start
        // address, bank type and read-back flag followed by three flags.
        const auto r = Parse_Update_Job(test::Operations_Xml(
            "127.0.0.1", 2008, 2007,
            {{dir_ / "fw.sim", "0x8000", "1", read_back, true, false, false},
             {dir_ / "bank1.bin", "0x07000", "2", read_back, false, true, false},
             {dir_ / "bank2.bin", "0x80000", "2", read_back, false, false, true}}));
        EXPECT_TRUE(r.job) << r.error;
        return *r.job;
    }

    // Clears the log first so it holds only the lines of this run.
    Update_Result Run(const Update_Job& job) {
        log_.clear();
        return Run_Update(
            job, transport_,
            [&](std::string_view line) {
                log_ += line;
                log_ += '\n';
            },
            Retry_Policy{std::chrono::milliseconds(1), 3});
    }

    test::TempDir dir_;
    Bytes firmware_ = test::Pattern(2500, 3);  // two full blocks and a part
    Loopback_Transport transport_;
    std::string log_;
};

TEST_F(UpdateClient, WritesEveryOperationAndStartsTheApplication) {
    Boot_Device device;
    transport_.Attach(2008, device);
    const auto result = Run(Full_Job());
    ASSERT_TRUE(result.ok) << result.message << "\n" << log_;
    const auto& m = device.Memory();
    // Reads back the exact firmware length, so the partial last block is checked too.
    EXPECT_EQ(m.Read(0x8000, firmware_.size()), firmware_);
    EXPECT_EQ(m.Read(0x7000, 2048), test::Valid_Bank1());
    EXPECT_EQ(m.Read(0x80000, 8192), test::Valid_Bank2());
    const auto crc = Crc32(firmware_);
    // The firmware CRC is stored least significant byte first at 0x7A00.
    EXPECT_EQ(m.Read(0x7A00, 4),
              (Bytes{static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                     static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)}));
    EXPECT_EQ(m.Read(0x7810, 4), (Bytes{0, 0, 0, 1}));
    // Five regions: firmware at 0x8000, bank 1 at 0x7000..0x77FF, the data at 0x7810, the CRC at
    // 0x7A00 and bank 2 at 0x80000; none of these touch, so none merge.
    EXPECT_EQ(m.Regions().size(), 5U);  // nothing written anywhere else
    EXPECT_TRUE(device.Application_Started());
    EXPECT_NE(log_.find("bank 2 valid"), std::string::npos) << log_;
}

TEST_F(UpdateClient, SurvivesLostAndLateAnswers) {
    Boot_Device device;
    transport_.Attach(2008, device);
    // Every second request is lost and every answer arrives once more late, yet bank 2, the last
    // written, must still come out whole.
    transport_.drop_every = 2;
    transport_.echo_stale = true;
    const auto result = Run(Full_Job());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(device.Memory().Read(0x80000, 8192), test::Valid_Bank2());
}

TEST_F(UpdateClient, FallsBackToTheSecondaryPort) {
    Boot_Device device;
    transport_.Attach(2007, device);
    // Nothing is attached at 2008, so success shows the client moved on to 2007 after its retries.
    ASSERT_TRUE(Run(Full_Job()).ok);
    EXPECT_EQ(device.Memory().Read(0x7000, 2048), test::Valid_Bank1());
}

TEST_F(UpdateClient, Failures) {
    // corrupt_reads makes read-back fail; memory_size 0x80000 is 524288 bytes, which puts bank 2's
    // start just past the end.
    Boot_Device_Options corrupt;
    corrupt.corrupt_reads = true;
    Boot_Device_Options small;
    small.memory_size = 0x80000;
    struct Case {
        const char* name;
        std::optional<Boot_Device_Options> device;  // nothing: no device answers
        std::function<void(Update_Job&)> change;
        bool transfer_started;
        const char* message_part;
    };
    // transfer_started tells apart checks made before the first packet from failures met during
    // the transfer.
    const Case cases[] = {
        {"no device", std::nullopt, [](auto&) {}, true,
         "operation 1: no answer from 127.0.0.1 on port 2008 or 2007"},
        {"read back", corrupt, [](auto&) {}, true, "operation 1: read back mismatch at 0x08000"},
        {"image refused", Boot_Device_Options{},
         [&](auto& job) { job.operations[2].file = dir_ / "bank1.bin"; }, true,
         "operation 3: go to application: the device refused (image invalid): bank 2"},
        {"beyond the memory", Boot_Device_Options{},
         [](auto& job) { job.operations[1].start_address = 0xFFF00; }, false,
         "does not fit the device's memory of 1048576 bytes"},
        {"beyond a smaller device's memory", small, [](auto&) {}, true,
         "operation 3: the file does not fit the device's memory of 524288"},
        {"banks of two compilations", Boot_Device_Options{},
         [&](auto&) {
             // Bank 1 matches the file on disk but bank 2 is filled with 7, so the record written
             // in dir_ names a bank 2 unlike bank2.bin.
             DeviceImage compiled;
             const auto bank1 = test::Valid_Bank1();
             std::copy(bank1.begin(), bank1.end(), compiled.bank1.begin());
             compiled.bank2.fill(7);  // not the bank 2 beside it
             test::Write_File(dir_ / "banks.sha256", Pair_Record_Text(compiled));
         },
         false, "bank2.bin does not match"},
        {"operation file is a folder", Boot_Device_Options{},
         [&](auto& job) { job.operations[0].file = dir_.path(); }, false, "is a folder, not a file"},
        {"missing file", Boot_Device_Options{},
         [&](auto& job) { job.operations[2].file = dir_ / "none.bin"; }, false, "cannot open"},
        {"empty file", Boot_Device_Options{},
         [&](auto& job) {
             test::Write_File(dir_ / "empty.bin", "");
             job.operations[1].file = dir_ / "empty.bin";
         },
         false, "empty.bin is empty"},
    };
    for (const auto& c : cases) {
        // A fresh transport resets the queue, the stale answer and the sent count for each case.
        transport_ = Loopback_Transport{};
        std::optional<Boot_Device> device;
        if (c.device) {
            device.emplace(*c.device);
            // The device is attached only at 2008; the "no device" case attaches nothing at all.
            transport_.Attach(2008, *device);
        }
        auto job = Full_Job();
        c.change(job);
        const auto result = Run(job);
        EXPECT_FALSE(result.ok) << c.name;
        // 0xFFF00 plus 2048 bytes is 1050368, past the 1048576 the message names, and is refused
        // before sending; the smaller device's limit only shows once its answers come in.
        EXPECT_EQ(result.transfer_started, c.transfer_started) << c.name;
        EXPECT_NE(result.message.find(c.message_part), std::string::npos)
            << c.name << ": " << result.message;
        if (!c.transfer_started) {
            // sent counts even requests that reach no device, so 0 means Send was never called.
            EXPECT_EQ(transport_.sent, 0) << c.name;  // refused before the first packet
        }
    }
}

}  // namespace
