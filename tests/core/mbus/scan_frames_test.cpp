/*
 * Checks the byte sequences and timings the scan code builds before anything reaches a line. These
 * are wired frames compared with hex strings, the converter's baud-rate command, time-outs and
 * tick wrap, and the step lists that configure a radio module or install a meter key. Each step
 * pairs the bytes to send with the answer it expects and, for some, a wait. Answer_Fits judges a
 * received answer against a step. The tests call free functions only and share no state.
 */
#include "mbus/scan_frames.h"

#include <gtest/gtest.h>

#include "mbus/scan_clock.h"
#include "mbus_test_util.h"

namespace {

using namespace core::mbus;

// Reads the frame bytes as characters so that ASCII commands can be compared with string literals.
std::string text_of(const Frame& f) {
    return std::string(f.begin(), f.end());
}

TEST(MbusScanFrames, WiredFrames) {
    struct Case {
        const char* name;
        Frame frame;
        const char* hex;
    };
    // A -1 marks an unused digit, which shows as FF in the frame; with digits 1 to 8 the
    // identification bytes come out as 78 56 34 12, last pair first.
    const std::array<std::int32_t, 8> digits_27 = {2, 7, -1, -1, -1, -1, -1, -1};
    const std::array<std::int32_t, 8> digits_full = {1, 2, 3, 4, 5, 6, 7, 8};
    // With the third argument false, REQ_UD2 alternates by call index: 0 and 2 give 7B, 1 gives
    // 5B. With it true, the last argument picks the byte. Checksums are byte sums, e.g. 7B + 05 =
    // 80 and 73 + 10 + 50 = D3.
    const Case cases[] = {
        {"SND_NKE broadcast", Frame_Snd_Nke(0xFF), "10 40 FF 3F 16"},
        {"REQ_UD2 first", Frame_Req_Ud2(5, 0, false, 0), "10 7B 05 80 16"},
        {"REQ_UD2 second", Frame_Req_Ud2(5, 1, false, 0), "10 5B 05 60 16"},
        {"REQ_UD2 third", Frame_Req_Ud2(5, 2, false, 0), "10 7B 05 80 16"},
        {"REQ_UD2 fixed 0x5X", Frame_Req_Ud2(5, 0, true, 0), "10 5B 05 60 16"},
        {"REQ_UD2 fixed 0x7X", Frame_Req_Ud2(5, 1, true, 1), "10 7B 05 80 16"},
        {"reset", Frame_App_Reset(0x10, false, 0), "68 03 03 68 73 10 50 D3 16"},
        {"reset fixed 0x5X", Frame_App_Reset(0x10, true, 0), "68 03 03 68 53 10 50 B3 16"},
        {"reset fixed 0x7X", Frame_App_Reset(0x10, true, 1), "68 03 03 68 73 10 50 D3 16"},
        {"selection 2 7", Frame_Selection(digits_27, false, 0),
         "68 0B 0B 68 73 FD 52 FF FF FF 27 FF FF FF FF E2 16"},
        {"selection full fixed", Frame_Selection(digits_full, true, 0),
         "68 0B 0B 68 53 FD 52 78 56 34 12 FF FF FF FF B2 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frame, test::Hex(c.hex));
    }
    // Baud rate most significant byte first; the converter codes even parity as 2, odd as 1.
    const auto even = Baud_Rate_Command(2400, 1);
    // Eleven ASCII bytes, then the rate as four bytes (2400 = 00 00 09 60), one more byte and the
    // parity code.
    ASSERT_EQ(even.size(), 17u);
    EXPECT_EQ(text_of(Frame(even.begin(), even.begin() + 11)), "Tolvex_S_M:");
    EXPECT_EQ(Frame(even.begin() + 11, even.end()), test::Hex("00 00 09 60 2C 02"));
    // Parity argument 2 becomes code 1, and argument 0 stays 0.
    EXPECT_EQ(Baud_Rate_Command(300, 2).back(), 1);
    EXPECT_EQ(Baud_Rate_Command(300, 0).back(), 0);
}

TEST(MbusScanFrames, TimeoutsAndTickWrap) {
    EXPECT_EQ(Short_Timeout(2400, 0), 587u);
    // 3245000 / 2400 = 1352, plus 450 gives 1802; at 300 baud the same rule gives 10816 + 450,
    // with the second argument added on top.
    EXPECT_EQ(Telegram_Timeout(2400, 0), 1802u);
    EXPECT_EQ(Telegram_Timeout(300, 10000), 10816u + 450u + 10000u);
    EXPECT_EQ(Command_Timeout(10000), 11000u);
    // Beyond the time-out only when strictly more has passed, across the counter's wrap.
    EXPECT_FALSE(Scan_Clock::Elapsed_Beyond(0xFFFFFF00u, 0x00000010u, 0x110));
    EXPECT_TRUE(Scan_Clock::Elapsed_Beyond(0xFFFFFF00u, 0x00000011u, 0x110));
    EXPECT_FALSE(Scan_Clock::Elapsed_Beyond(100, 100, 0));
    // At speed 1.0, a 30 ms sleep starting 16 ticks before the 32-bit wrap must carry the tick
    // past zero.
    const Scan_Clock near_wrap(1.0, 0xFFFFFFF0u);
    near_wrap.Sleep_Ms(30);
    EXPECT_LT(near_wrap.Tick_Ms(), 0x1000u);  // wrapped round
}

TEST(MbusScanFrames, TelitConfigurationByMode) {
    struct Case {
        std::int32_t mode;
        std::size_t commands;
    };
    // Index 2 carries the mode and index 5 the second argument; ATS421=0 appears only in the
    // 17-command lists.
    for (const auto& c : {Case{1, 17}, Case{5, 17}, Case{11, 17}, Case{15, 14}, Case{17, 14}}) {
        SCOPED_TRACE(c.mode);
        const auto steps = Telit_Configuration(c.mode, 3);
        ASSERT_EQ(steps.size(), c.commands);
        EXPECT_EQ(text_of(steps.front().send), "+++");
        EXPECT_EQ(text_of(steps[2].send), "ATS400=" + std::to_string(c.mode) + "\r");
        EXPECT_EQ(text_of(steps[5].send), "ATS420=3\r");
        EXPECT_EQ(text_of(steps.back().send), "ATO\r");
        bool has_421 = false;
        for (const auto& s : steps) {
            EXPECT_EQ(s.answer, Bytes_Of("OK\r"));
            has_421 = has_421 || text_of(s.send) == "ATS421=0\r";
        }
        EXPECT_EQ(has_421, c.commands == 17);
    }
}

// Shared meter identity for both key sequences, so the register values and address bytes below can
// be traced back to these fields.
TSlave_wMBus keyed_meter() {
    TSlave_wMBus m;
    m.ALA_Manufacturer = 0x2C2D;
    m.ALA_Address = 0x12345678;
    m.ALA_Version = 1;
    m.ALA_DeviceType = 7;
    return m;
}

TEST(MbusScanFrames, KeyInstallationSequences) {
    Aes_Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    const auto telit = Telit_Key_Installation(keyed_meter(), key);
    // The sequence is the escape, eight address registers, sixteen key registers, ATS460=5 and
    // ATO. Values are decimal and fields go least significant byte first, so identification byte
    // 0x12 reaches ATS466 as 18 and key byte 0xAF reaches ATS485 as 175.
    ASSERT_EQ(telit.size(), 1u + 8u + 16u + 2u);
    EXPECT_EQ(text_of(telit[0].send), "+++");
    EXPECT_EQ(text_of(telit[1].send), "ATS461=45\r");   // manufacturer low byte 2D
    EXPECT_EQ(text_of(telit[2].send), "ATS462=44\r");   // high byte 2C
    EXPECT_EQ(text_of(telit[3].send), "ATS463=120\r");  // identification 78 first
    EXPECT_EQ(text_of(telit[6].send), "ATS466=18\r");
    EXPECT_EQ(text_of(telit[7].send), "ATS467=1\r");
    EXPECT_EQ(text_of(telit[8].send), "ATS468=7\r");
    EXPECT_EQ(text_of(telit[9].send), "ATS470=160\r");
    EXPECT_EQ(text_of(telit[24].send), "ATS485=175\r");
    EXPECT_EQ(text_of(telit[25].send), "ATS460=5\r");
    EXPECT_EQ(text_of(telit[26].send), "ATO\r");

    // Position 2 goes out alone with its answer unchecked, then the address block in the same byte
    // order, 'K', the 16 key bytes, and a closing 'X' that expects no answer.
    const auto rc = RadioCrafts_Key_Installation(keyed_meter(), key, 2);
    ASSERT_EQ(rc.size(), 11u);
    EXPECT_EQ(rc[2].send, Frame{2});
    EXPECT_EQ(rc[2].expect, Expect::Anything);
    EXPECT_EQ(rc[2].wait_ms, 100u);
    EXPECT_EQ(rc[3].send, test::Hex("78 56 34 12 2D 2C 01 07"));
    EXPECT_EQ(rc[4].send, Frame{'K'});
    EXPECT_EQ(rc[6].send, Frame(key.begin(), key.end()));
    EXPECT_EQ(rc[9].send, test::Hex("00 40"));
    EXPECT_EQ(rc[10].send, Frame{'X'});
    EXPECT_EQ(rc[10].expect, Expect::Nothing);
}

TEST(MbusScanFrames, RadioCraftsConfiguration) {
    const auto steps = RadioCrafts_Configuration(15);  // N1
    // The second step of each group of three sends its group number plus one: index 6 sends 1 and
    // index 192 sends 63.
    ASSERT_EQ(steps.size(), 5u + 63u * 3u + 1u);
    EXPECT_EQ(steps[3].send, test::Hex("03 11 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"));
    EXPECT_EQ(steps[3].wait_ms, 500u);
    EXPECT_EQ(steps[6].send, Frame{1});
    EXPECT_EQ(steps[5 + 62 * 3 + 1].send, Frame{63});
    EXPECT_EQ(steps.back().send, Frame{'X'});
    for (const auto& [code, value] : {std::pair{1, 0x03}, {5, 0x01}, {11, 0x0A}, {17, 0x10}}) {
        EXPECT_EQ(RadioCrafts_Mode_Value(code), value);
    }
    // The memory dump must be 257 bytes ending in the prompt.
    Frame dump(256, 0x00);
    EXPECT_FALSE(Answer_Fits(steps[1], dump));
    dump.push_back(0x3E);
    EXPECT_TRUE(Answer_Fits(steps[1], dump));
    // Step 0 rejects two prompt bytes, while step 7 accepts a prompt followed by another byte.
    EXPECT_FALSE(Answer_Fits(steps[0], test::Hex("3E 3E")));
    EXPECT_TRUE(Answer_Fits(steps[7], test::Hex("3E 00")));
}

}  // namespace
