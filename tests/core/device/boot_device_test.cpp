/*
 * Tests the simulated boot device: its check of a configuration image held in sparse memory, and
 * its answers to requests passed through the packet encoding. Bank 1 sits at 0x7000 and bank 2 at
 * 0x80000, and Check_Image's report names the part that is missing or wrong. The last test loads a
 * valid bank 1, then drives the application switch, the refusal of a broken image and the dump
 * action.
 */
#include <gtest/gtest.h>

#include <functional>

#include "device/boot_device.h"
#include "device/update_test_util.h"

namespace {

using namespace core::device;
using Bytes = std::vector<std::uint8_t>;

TEST(BootDevice, ImageCheck) {
    struct Case {
        const char* name;
        std::function<void(Sparse_Memory&)> fill;
        bool ok;
        const char* report_part;
    };
    const auto bank1 = test::Valid_Bank1();
    const auto bank2 = test::Valid_Bank2();
    // Copies the bank and changes one byte, so each case starts from a valid bank.
    const auto changed = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // Memory outside both banks, such as firmware at 0x8000, does not count as a configuration.
    const Case cases[] = {
        {"nothing written", [](auto&) {}, true, "no configuration written"},
        {"firmware only", [](auto& m) { m.Write(0x8000, Bytes(100, 1)); }, true,
         "no configuration written"},
        {"both banks",
         [&](auto& m) {
             m.Write(0x7000, bank1);
             m.Write(0x80000, bank2);
         },
         true, "bank 1 valid (checksum"},
        {"bank 1 byte changed", [&](auto& m) { m.Write(0x7000, changed(bank1, 0x10, 0x5A)); },
         false, "bank 1 checksum wrong"},
        // Moving the load address keeps the checksum right only when it is recomputed.
        {"bank 2 load address",
         [&](auto& m) {
             auto b = bank1;
             test::Put_U32(b, 0x65C, 0x90000);
             // The checksum at 0x7FC is the sum of every byte before it, so it must be recomputed
             // after the load address changes.
             test::Put_U32(b, 0x7FC, std::accumulate(b.begin(), b.begin() + 0x7FC, 0U));
             m.Write(0x7000, b);
         },
         false, "load address 0x90000, expected 0x80000"},
        {"bank 1 incomplete",
         [&](auto& m) { m.Write(0x7000, Bytes(bank1.begin(), bank1.end() - 1)); }, false,
         "bank 1 incomplete"},
        {"uplink table", [&](auto& m) { m.Write(0x80000, changed(bank2, 0x49, 0x05)); }, false,
         "uplink table address 0x80500"},
        {"downlink table", [&](auto& m) { m.Write(0x80000, changed(bank2, 0x4E, 0x01)); }, false,
         "downlink table address 0x11000"},
        {"bank 2 incomplete", [&](auto& m) { m.Write(0x80000 + 100, Bytes(10, 0)); }, false,
         "bank 2 incomplete"},
    };
    // In the table cases the bank 2 default holds 0x80400 at 0x48 and 0x81000 at 0x4C,
    // little-endian. Setting byte 0x49 to 0x05 gives 0x80500, and setting byte 0x4E to 0x01 gives
    // 0x11000.
    for (const auto& c : cases) {
        Sparse_Memory m;
        c.fill(m);
        const auto check = Check_Image(m);
        EXPECT_EQ(check.ok, c.ok) << c.name;
        EXPECT_NE(check.report.find(c.report_part), std::string::npos)
            << c.name << ": " << check.report;
    }
}

std::optional<Boot_Packet> Ask(Boot_Device& device, const Boot_Packet& request) {
    // Through the wire format, as the simulator does.
    const auto decoded = Decode_Packet(Encode_Packet(request));
    return device.Handle(*decoded);
}

TEST(BootDevice, AnswersRequests) {
    Boot_Device device;
    const auto hello = Ask(device, Make_Request(Boot_Command::Hello, 1));
    ASSERT_TRUE(hello);
    // Hello's payload carries the largest block the device takes, kMaxPayload.
    EXPECT_EQ(Decode_Hello_Info(hello->payload)->max_block, kMaxPayload);

    const auto status = [&](const Boot_Packet& request) {
        const auto answer = Ask(device, request);
        EXPECT_TRUE(answer && Is_Answer_To(*answer, request));
        return static_cast<Boot_Status>(answer->status);
    };
    EXPECT_EQ(status(Make_Request(Boot_Command::Write, 2, 0x7000, {1, 2, 3})), Boot_Status::Ok);
    const auto read = Ask(device, Make_Read_Request(3, 0x6FFF, 5));
    // Memory never written reads as 0xFF, so the bytes on either side of the three written ones
    // come back as 0xFF.
    EXPECT_EQ(read->payload, (Bytes{0xFF, 1, 2, 3, 0xFF}));
    // Erasing one byte at 0x7001 sets it back to 0xFF and leaves its neighbours alone.
    EXPECT_EQ(status(Make_Erase_Request(4, 0x7001, 1)), Boot_Status::Ok);
    EXPECT_EQ(Ask(device, Make_Read_Request(5, 0x7000, 3))->payload, (Bytes{1, 0xFF, 3}));

    // The range ends at 0x100000. Two bytes from 0xFFFFF reach past it, as do a read at the top of
    // the 32-bit range and an erase starting at 0x100000.
    EXPECT_EQ(status(Make_Request(Boot_Command::Write, 6, 0xFFFFF, {1, 2})),
              Boot_Status::Address_Out_Of_Range);
    EXPECT_EQ(status(Make_Read_Request(7, 0xFFFFFFFF, 2)), Boot_Status::Address_Out_Of_Range);
    EXPECT_EQ(status(Make_Erase_Request(8, 0x100000, 1)), Boot_Status::Address_Out_Of_Range);
    // A write needs data, a read needs a length from 1 to kMaxPayload, and a read request must
    // carry no data.
    EXPECT_EQ(status(Make_Request(Boot_Command::Write, 9, 0x7000, {})), Boot_Status::Bad_Length);
    EXPECT_EQ(status(Make_Read_Request(10, 0x7000, 0)), Boot_Status::Bad_Length);
    EXPECT_EQ(status(Make_Read_Request(11, 0x7000, kMaxPayload + 1)), Boot_Status::Bad_Length);
    EXPECT_EQ(status(Make_Request(Boot_Command::Read, 12, 0x7000, {1, 2, 3})),
              Boot_Status::Bad_Length);
    EXPECT_EQ(status(Make_Request(static_cast<Boot_Command>(0x42), 13)),
              Boot_Status::Unknown_Command);
    // Without a dump action set, Dump is refused as an unknown command.
    EXPECT_EQ(status(Make_Request(Boot_Command::Dump, 14)), Boot_Status::Unknown_Command);
    // Answers arriving at a device are not answered.
    EXPECT_FALSE(Ask(device, Make_Answer(Make_Request(Boot_Command::Hello, 15), Boot_Status::Ok)));
    EXPECT_EQ(device.Memory().Regions().size(), 2U);
}

TEST(BootDevice, GoToApplicationAndFaultSwitches) {
    Boot_Device_Options options;
    // With corrupt_reads, the first byte read back below is the stored one inverted.
    options.corrupt_reads = true;
    Boot_Device device(options);
    int dumps = 0;
    bool dump_ok = true;
    device.Set_Dump_Action([&] {
        ++dumps;
        return dump_ok;
    });
    const auto bank1 = test::Valid_Bank1();
    for (std::size_t at = 0; at < bank1.size(); at += kMaxPayload) {
        Ask(device,
            Make_Request(Boot_Command::Write, 1, static_cast<std::uint32_t>(0x7000 + at),
                         Bytes(bank1.begin() + static_cast<std::ptrdiff_t>(at),
                               bank1.begin() + static_cast<std::ptrdiff_t>(at + kMaxPayload))));
    }
    EXPECT_EQ(Ask(device, Make_Read_Request(2, 0x7000, 2))->payload[0],
              static_cast<std::uint8_t>(~test::Valid_Bank1()[0]));

    // Go_To_App succeeds with bank 1 valid and bank 2 never written, so the corrupted reads do not
    // reach the device's own image check.
    const auto go = Ask(device, Make_Request(Boot_Command::Go_To_App, 3));
    EXPECT_EQ(go->status, static_cast<std::uint8_t>(Boot_Status::Ok)) << Payload_Text(go->payload);
    EXPECT_TRUE(device.Application_Started());
    // Hello reports state 1 while the application runs.
    EXPECT_EQ(Decode_Hello_Info(Ask(device, Make_Request(Boot_Command::Hello, 4))->payload)->state,
              1);
    Ask(device, Make_Request(Boot_Command::Go_To_Boot, 5));
    EXPECT_FALSE(device.Application_Started());

    // Writing 0x00 at offset 0x10 breaks the bank 1 checksum, so the switch is refused.
    Ask(device, Make_Request(Boot_Command::Write, 6, 0x7000 + 0x10, {0x00}));
    const auto refused = Ask(device, Make_Request(Boot_Command::Go_To_App, 7));
    EXPECT_EQ(refused->status, static_cast<std::uint8_t>(Boot_Status::Image_Invalid));
    EXPECT_FALSE(device.Application_Started());

    // With a dump action set, Dump answers 0 when the action returns true and Storage_Failure when
    // it returns false; both calls reach the action.
    EXPECT_EQ(Ask(device, Make_Request(Boot_Command::Dump, 8))->status, 0);
    dump_ok = false;
    EXPECT_EQ(Ask(device, Make_Request(Boot_Command::Dump, 9))->status,
              static_cast<std::uint8_t>(Boot_Status::Storage_Failure));
    EXPECT_EQ(dumps, 2);
}

}  // namespace
