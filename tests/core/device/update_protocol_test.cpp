/*
 * Pins the boot protocol's packet format. It covers the CRC, the exact byte layout of a request,
 * and encode/decode round trips at the value limits. It also checks that decoding refuses damaged
 * datagrams. The remaining tests cover how answers are matched to requests, the hello-info
 * payload, and the text helpers. Packets are built only through the Make_* helpers and compared
 * whole after decoding.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "device/update_protocol.h"

namespace {

using namespace core::device;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(UpdateProtocol, Crc32IsTheIeeeCrc) {
    // 0xCBF43926 is the standard CRC-32 check value for "123456789". An empty input gives 0.
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926U);
    EXPECT_EQ(Crc32({}), 0U);
}

// The wire layout is shared with devices: pin it byte for byte.
TEST(UpdateProtocol, WriteRequestLayout) {
    const auto p = Make_Request(Boot_Command::Write, 0x0102, 0x00080000, {0xAA, 0xBB});
    const auto wire = Encode_Packet(p);
    // Bytes 0-1 are the magic and byte 2 is the version. Byte 3 is 0x02 for Write, bytes 4-5 hold
    // sequence 0x0102 low byte first, and bytes 8-11 hold address 0x00080000 the same way. Bytes
    // 12-13 hold the payload length 2 and bytes 14-15 are zero. The 16-byte header is followed by
    // the payload and then 4 CRC bytes, for 22 bytes in all.
    const std::vector<std::uint8_t> head = {0x42, 0x55, 0x01, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00,
                                            0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB};
    ASSERT_EQ(wire.size(), 22U);
    EXPECT_EQ(std::vector<std::uint8_t>(wire.begin(), wire.begin() + 18), head);
    const auto crc = Crc32(head);
    // The CRC is stored low byte first and covers the 18 bytes before it. The last byte is widened
    // to uint32 before the 24-bit shift, because the promoted int cannot hold results from 0x80
    // up.
    EXPECT_EQ(wire[18] | (wire[19] << 8) | (wire[20] << 16) |
                  (static_cast<std::uint32_t>(wire[21]) << 24),
              crc);
}

TEST(UpdateProtocol, RoundTrips) {
    // Each packet sits at a limit: sequence 65535, address 0xFFFFFFFF, an answer carrying a status
    // and text, and a payload of exactly kMaxPayload.
    const std::vector<Boot_Packet> packets = {
        Make_Request(Boot_Command::Hello, 1),
        Make_Read_Request(65535, 0xFFFFFFFF, 1024),
        Make_Erase_Request(7, 0x8000, 0x78000),
        Make_Answer(Make_Request(Boot_Command::Go_To_App, 9), Boot_Status::Image_Invalid,
                    Text_Payload("bank 1 checksum wrong")),
        Make_Request(Boot_Command::Write, 3, 0x7000, std::vector<std::uint8_t>(kMaxPayload, 0x5A)),
    };
    for (const auto& p : packets) {
        const auto decoded = Decode_Packet(Encode_Packet(p));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, p);
    }
    // Read_Count and Erase_Count return a value only for their own kind of request, and nothing
    // for the other kind.
    EXPECT_EQ(Read_Count(packets[1]), 1024);
    EXPECT_EQ(Erase_Count(packets[2]), 0x78000U);
    EXPECT_FALSE(Read_Count(packets[2]).has_value());
    EXPECT_FALSE(Erase_Count(packets[1]).has_value());
    // One byte over kMaxPayload makes encoding throw rather than emit an oversized datagram.
    EXPECT_THROW(Encode_Packet(Make_Request(Boot_Command::Write, 1, 0,
                                            std::vector<std::uint8_t>(kMaxPayload + 1))),
                 std::length_error);
}

TEST(UpdateProtocol, DecodeRejectsDamagedDatagrams) {
    // With its 3-byte payload this datagram is 16 + 3 + 4 = 23 bytes long. Every case below
    // changes one thing in a copy of it.
    const auto good = Encode_Packet(Make_Request(Boot_Command::Write, 5, 0x7000, {1, 2, 3}));
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The cases hit the total size, the magic, the version, the flags at byte 6, the reserved byte
    // 15, and a length of 2 while 3 bytes follow. The "payload bit" case changes the second
    // payload byte, so only the CRC catches it, and "crc" breaks the CRC itself.
    const Case cases[] = {
        {"empty", [](auto& d) { d.clear(); }},
        {"header only", [](auto& d) { d.resize(kPacketHeaderSize); }},
        {"one byte short", [](auto& d) { d.pop_back(); }},
        {"one byte long", [](auto& d) { d.push_back(0); }},
        {"magic", [](auto& d) { d[0] ^= 1; }},
        {"version", [](auto& d) { d[2] = 2; }},
        {"unknown flag", [](auto& d) { d[6] |= 0x80; }},
        {"reserved", [](auto& d) { d[15] = 1; }},
        {"length", [](auto& d) { d[12] = 2; }},
        {"payload bit", [](auto& d) { d[17] ^= 0x10; }},
        {"crc", [](auto& d) { d.back() ^= 0xFF; }},
    };
    // The undamaged copy must decode, so each failure below comes from its damage alone.
    ASSERT_TRUE(Decode_Packet(good).has_value());
    for (const auto& c : cases) {
        auto d = good;
        c.damage(d);
        EXPECT_FALSE(Decode_Packet(d).has_value()) << c.name;
    }
    // A length beyond the limit is refused even with a matching size and CRC.
    std::vector<std::uint8_t> big(kPacketHeaderSize + kMaxPayload + 1 + kPacketCrcSize);
    std::copy(good.begin(), good.begin() + kPacketHeaderSize, big.begin());
    // The length field at bytes 12-13 is written low byte first. The header bytes copied from the
    // good packet keep every other field valid.
    big[12] = static_cast<std::uint8_t>((kMaxPayload + 1) & 0xFF);
    big[13] = static_cast<std::uint8_t>((kMaxPayload + 1) >> 8);
    // A fresh CRC over everything but the trailer is stored low byte first. The size check and the
    // CRC therefore both agree, and only the length limit can refuse the datagram.
    const auto crc = Crc32(std::span(big).first(big.size() - kPacketCrcSize));
    for (int i = 0; i < 4; ++i) {
        big[big.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    EXPECT_FALSE(Decode_Packet(big).has_value());
}

TEST(UpdateProtocol, AnswersMatchTheirRequest) {
    const auto request = Make_Read_Request(10, 0x7000, 16);
    const auto answer = Make_Answer(request, Boot_Status::Ok, {1, 2});
    // An answer copies its request's address and is matched on its command and sequence. A request
    // is never an answer to itself.
    EXPECT_TRUE(Is_Answer_To(answer, request));
    EXPECT_EQ(answer.address, 0x7000U);
    EXPECT_FALSE(Is_Answer_To(request, request));
    // A different sequence (9 instead of 10) does not match, and a different command (Write
    // instead of Read) does not match either.
    EXPECT_FALSE(
        Is_Answer_To(Make_Answer(Make_Read_Request(9, 0x7000, 16), Boot_Status::Ok), request));
    EXPECT_FALSE(
        Is_Answer_To(Make_Answer(Make_Request(Boot_Command::Write, 10), Boot_Status::Ok), request));
}

TEST(UpdateProtocol, HelloInfoAndTexts) {
    const Hello_Info info{0x100000, 1024, 1, "sim"};
    // The hello info survives encode and decode. A 6-byte payload is too short to decode.
    EXPECT_EQ(Decode_Hello_Info(Encode_Hello_Info(info)), info);
    EXPECT_FALSE(Decode_Hello_Info(std::vector<std::uint8_t>(6)).has_value());
    // Payload_Text turns the bytes 0 and '\n' into '?'. Status_Name names known codes such as 3
    // and falls back to "status " plus the number, as with 200.
    EXPECT_EQ(Payload_Text(std::vector<std::uint8_t>{'o', 'k', 0, '\n'}), "ok??");
    EXPECT_EQ(Status_Name(3), "address out of range");
    EXPECT_EQ(Status_Name(200), "status 200");
}

}  // namespace
