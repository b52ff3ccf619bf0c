/*
 * Encodes and decodes the boot protocol's datagrams and the payloads they carry. A packet is a
 * little-endian header holding magic, version, command, sequence, flags, status, address, payload
 * length and a reserved zero field in bytes 0 to 15, then the payload, then a CRC-32 over both.
 * Decode_Packet reads back exactly the fields Encode_Packet writes and refuses anything else.
 * Make_Request, Make_Answer and the Read and Erase builders fill a Boot_Packet for each side,
 * Is_Answer_To pairs answers with requests, and the Hello, count and text helpers build and read
 * payloads.
 */
#include "device/update_protocol.h"

#include <array>
#include <stdexcept>

namespace core::device {

namespace {

// The only flag bit defined; Decode_Packet refuses a datagram with any other flag bit set.
constexpr std::uint8_t kAnswerFlag = 0x01;

// Each entry is the result of eight reflected shift steps on its byte value, computed at compile
// time so that Crc32 needs one table lookup per byte.
constexpr std::array<std::uint32_t, 256> Make_Crc_Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr auto kCrcTable = Make_Crc_Table();

// Multi-byte fields go out low byte first, so 0x1234 is written as 0x34, 0x12.
void Put_U16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put_U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

std::uint16_t Get_U16(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

std::uint32_t Get_U32(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
           (static_cast<std::uint32_t>(in[at + 2]) << 16) |
           (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// Status names by code; codes outside the table are reported by number.
constexpr std::string_view kStatusNames[] = {
    "OK",
    "unknown command",
    "bad length",
    "address out of range",
    "image invalid",
    "storage failure",
};

}  // namespace

// Starts from all ones and inverts at the end, so an empty span gives 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (const auto b : bytes) {
        c = kCrcTable[(c ^ b) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}

std::vector<std::uint8_t> Encode_Packet(const Boot_Packet& packet) {
    // The length field is 16 bits, and Decode_Packet refuses anything above kMaxPayload, so an
    // oversized payload is an error at the sender instead of a packet the receiver would drop.
    if (packet.payload.size() > kMaxPayload) {
        throw std::length_error("boot packet payload too long");
    }
    std::vector<std::uint8_t> out;
    out.reserve(kPacketHeaderSize + packet.payload.size() + kPacketCrcSize);
    Put_U16(out, kUpdateMagic);
    out.push_back(kUpdateVersion);
    out.push_back(packet.command);
    Put_U16(out, packet.sequence);
    out.push_back(packet.answer ? kAnswerFlag : 0);
    out.push_back(packet.status);
    Put_U32(out, packet.address);
    Put_U16(out, static_cast<std::uint16_t>(packet.payload.size()));
    // The reserved field is always written as zero, and Decode_Packet requires zero there.
    Put_U16(out, 0);
    out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    // The CRC covers the header and payload built so far and is appended last.
    Put_U32(out, Crc32(out));
    return out;
}

std::optional<Boot_Packet> Decode_Packet(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kPacketHeaderSize + kPacketCrcSize) {
        return std::nullopt;
    }
    // The length must match the datagram exactly: with a length field of 10, only a datagram of
    // header plus 10 plus CRC bytes passes, so truncated and padded datagrams are both refused.
    const std::size_t length = Get_U16(datagram, 12);
    if (length > kMaxPayload || datagram.size() != kPacketHeaderSize + length + kPacketCrcSize) {
        return std::nullopt;
    }
    const std::uint8_t flags = datagram[6];
    // Magic, version, flags and reserved field are checked before the CRC, so foreign datagrams
    // are dropped without computing it.
    if (Get_U16(datagram, 0) != kUpdateMagic || datagram[2] != kUpdateVersion ||
        (flags & ~kAnswerFlag) != 0 || Get_U16(datagram, 14) != 0) {
        return std::nullopt;
    }
    const std::size_t crc_at = kPacketHeaderSize + length;
    // first(crc_at) is the header plus payload, the same span Encode_Packet gave to Crc32.
    if (Get_U32(datagram, crc_at) != Crc32(datagram.first(crc_at))) {
        return std::nullopt;
    }
    Boot_Packet p;
    p.command = datagram[3];
    p.sequence = Get_U16(datagram, 4);
    p.answer = (flags & kAnswerFlag) != 0;
    p.status = datagram[7];
    p.address = Get_U32(datagram, 8);
    p.payload.assign(datagram.begin() + kPacketHeaderSize, datagram.begin() + crc_at);
    return p;
}

Boot_Packet Make_Request(Boot_Command command, std::uint16_t sequence, std::uint32_t address,
                         std::vector<std::uint8_t> payload) {
    Boot_Packet p;
    p.command = static_cast<std::uint8_t>(command);
    p.sequence = sequence;
    p.address = address;
    p.payload = std::move(payload);
    return p;
}

Boot_Packet Make_Read_Request(std::uint16_t sequence, std::uint32_t address, std::uint16_t count) {
    std::vector<std::uint8_t> payload;
    Put_U16(payload, count);
    return Make_Request(Boot_Command::Read, sequence, address, std::move(payload));
}

Boot_Packet Make_Erase_Request(std::uint16_t sequence, std::uint32_t address, std::uint32_t count) {
    std::vector<std::uint8_t> payload;
    Put_U32(payload, count);
    return Make_Request(Boot_Command::Erase, sequence, address, std::move(payload));
}

// Command, sequence and address are copied from the request so that Is_Answer_To matches the
// answer on the requester's side.
Boot_Packet Make_Answer(const Boot_Packet& request, Boot_Status status,
                        std::vector<std::uint8_t> payload) {
    Boot_Packet p;
    p.command = request.command;
    p.sequence = request.sequence;
    p.answer = true;
    p.status = static_cast<std::uint8_t>(status);
    p.address = request.address;
    p.payload = std::move(payload);
    return p;
}

// The address is not compared; an answer to an earlier request is told apart by its sequence
// number alone.
bool Is_Answer_To(const Boot_Packet& answer, const Boot_Packet& request) {
    return answer.answer && answer.command == request.command &&
           answer.sequence == request.sequence;
}

std::optional<std::uint16_t> Read_Count(const Boot_Packet& request) {
    // A read request carries exactly a 16-bit count; any other payload size is malformed.
    if (request.payload.size() != 2) {
        return std::nullopt;
    }
    return Get_U16(request.payload, 0);
}

std::optional<std::uint32_t> Erase_Count(const Boot_Packet& request) {
    if (request.payload.size() != 4) {
        return std::nullopt;
    }
    return Get_U32(request.payload, 0);
}

std::vector<std::uint8_t> Encode_Hello_Info(const Hello_Info& info) {
    std::vector<std::uint8_t> out;
    Put_U32(out, info.memory_size);
    Put_U16(out, info.max_block);
    out.push_back(info.state);
    // The seven fixed bytes (memory size, maximum block, state) come first, and the identification
    // is cut to whatever room is left below kMaxPayload.
    const auto room = kMaxPayload - out.size();
    const auto ident = std::string_view(info.identification).substr(0, room);
    out.insert(out.end(), ident.begin(), ident.end());
    return out;
}

std::optional<Hello_Info> Decode_Hello_Info(std::span<const std::uint8_t> payload) {
    // Fewer than the seven fixed bytes is refused; the identification is whatever follows,
    // possibly empty, and is made printable by Payload_Text.
    if (payload.size() < 7) {
        return std::nullopt;
    }
    Hello_Info info;
    info.memory_size = Get_U32(payload, 0);
    info.max_block = Get_U16(payload, 4);
    info.state = payload[6];
    info.identification = Payload_Text(payload.subspan(7));
    return info;
}

std::string Status_Name(std::uint8_t status) {
    // Example: code 2 gives "bad length", and code 9 gives "status 9".
    if (status < std::size(kStatusNames)) {
        return std::string(kStatusNames[status]);
    }
    return "status " + std::to_string(status);
}

std::vector<std::uint8_t> Text_Payload(std::string_view text) {
    // Cut to kMaxPayload so that the payload always passes Encode_Packet's length check.
    text = text.substr(0, kMaxPayload);
    return {text.begin(), text.end()};
}

// Bytes 0x20 to 0x7E are kept, and a tab (0x09) or any byte from 0x7F up becomes '?', one
// character per byte.
std::string Payload_Text(std::span<const std::uint8_t> payload) {
    std::string text;
    text.reserve(payload.size());
    for (const auto b : payload) {
        // Keep reports printable whatever a device sends.
        text.push_back(b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?');
    }
    return text;
}

}  // namespace core::device
