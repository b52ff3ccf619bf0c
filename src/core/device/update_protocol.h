#pragma once

// Packets of the boot loader's block protocol over UDP (tools/update_protocol/PROTOCOL.md).
// Pure encoding and decoding: no sockets, so the updater, the simulator and the tests share it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core::device {

inline constexpr std::uint16_t kUpdateMagic = 0x5542;  // the bytes "BU"
inline constexpr std::uint8_t kUpdateVersion = 1;
inline constexpr std::size_t kPacketHeaderSize = 16;
inline constexpr std::size_t kPacketCrcSize = 4;
inline constexpr std::size_t kMaxPayload = 1024;
inline constexpr std::size_t kMaxPacketSize = kPacketHeaderSize + kMaxPayload + kPacketCrcSize;
// The converter's memory: every address the boot loader accepts lies below it.
inline constexpr std::uint32_t kDeviceMemorySize = 0x100000;

enum class Boot_Command : std::uint8_t {
    Hello = 0x01,
    Write = 0x02,
    Read = 0x03,
    Erase = 0x04,
    Go_To_App = 0x05,
    Go_To_Boot = 0x06,
    Dump = 0x7F,
};

enum class Boot_Status : std::uint8_t {
    Ok = 0,
    Unknown_Command = 1,
    Bad_Length = 2,
    Address_Out_Of_Range = 3,
    Image_Invalid = 4,
    Storage_Failure = 5,
};

// One decoded packet. Command and status stay raw bytes so that a device can answer a command
// it does not know and an updater can report a status it does not know.
struct Boot_Packet {
    std::uint8_t command = 0;
    std::uint16_t sequence = 0;
    bool answer = false;
    std::uint8_t status = 0;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> payload;

    bool operator==(const Boot_Packet&) const = default;
};

// What a boot loader tells about itself in its Hello answer.
struct Hello_Info {
    std::uint32_t memory_size = 0;
    std::uint16_t max_block = 0;
    std::uint8_t state = 0;  // 0 boot loader, 1 application started
    std::string identification;

    bool operator==(const Hello_Info&) const = default;
};

// CRC-32 (IEEE 802.3, reflected, as zlib's crc32) of `bytes`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The datagram of `packet`. Throws std::length_error when the payload exceeds kMaxPayload.
std::vector<std::uint8_t> Encode_Packet(const Boot_Packet& packet);

// The packet in `datagram`, or nothing when it is not a well-formed packet (size, magic,
// version, flags, reserved field, length or CRC wrong).
std::optional<Boot_Packet> Decode_Packet(std::span<const std::uint8_t> datagram);

// Requests.
Boot_Packet Make_Request(Boot_Command command, std::uint16_t sequence, std::uint32_t address = 0,
                         std::vector<std::uint8_t> payload = {});
Boot_Packet Make_Read_Request(std::uint16_t sequence, std::uint32_t address, std::uint16_t count);
Boot_Packet Make_Erase_Request(std::uint16_t sequence, std::uint32_t address, std::uint32_t count);

// The answer to `request` with `status` and `payload`.
Boot_Packet Make_Answer(const Boot_Packet& request, Boot_Status status,
                        std::vector<std::uint8_t> payload = {});

// Whether `answer` answers `request` (same command and sequence, answer flag set).
bool Is_Answer_To(const Boot_Packet& answer, const Boot_Packet& request);

// Count fields of Read (u16) and Erase (u32) requests; nothing when the payload size is wrong.
std::optional<std::uint16_t> Read_Count(const Boot_Packet& request);
std::optional<std::uint32_t> Erase_Count(const Boot_Packet& request);

std::vector<std::uint8_t> Encode_Hello_Info(const Hello_Info& info);
std::optional<Hello_Info> Decode_Hello_Info(std::span<const std::uint8_t> payload);

// A short English description of a status byte for messages ("address out of range").
std::string Status_Name(std::uint8_t status);

// Text payloads (reports) as bytes and back.
std::vector<std::uint8_t> Text_Payload(std::string_view text);
std::string Payload_Text(std::span<const std::uint8_t> payload);

}  // namespace core::device
