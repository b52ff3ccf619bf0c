/*
 * Collects one serial M-Bus answer and judges whether it is exactly one sound frame. Feed undoes
 * the port's error marking and hands plain bytes to add. add checks the start byte, the long
 * header and, once the frame is full length, the checksum and stop byte. Any mismatch latches
 * garbled_ until Take or Clear.
 */
#include "mbus/serial_frames.h"

namespace core::mbus {

namespace {

constexpr std::uint8_t kAck = 0xE5;
constexpr std::uint8_t kShortStart = 0x10;
constexpr std::uint8_t kLongStart = 0x68;
constexpr std::uint8_t kStop = 0x16;
constexpr std::uint8_t kMark = 0xFF;

// Length of the whole frame once its start is known; 0 while it cannot be told yet.
std::size_t expected_length(const std::vector<std::uint8_t>& b) {
    // Needs at least one byte. Any start other than E5 or 10 is read as a long frame: 68 L L 68,
    // then L data bytes, CS and 16, so L = 3 gives 9.
    switch (b[0]) {
        case kAck:
            return 1;
        case kShortStart:
            return 5;
        default:
            return b.size() < 2 ? 0 : std::size_t{b[1]} + 6;
    }
}

bool checksum_ok(const std::vector<std::uint8_t>& b, std::size_t first) {
    std::uint8_t sum = 0;
    // Sums mod 256 from first up to the checksum byte. Short frames sum C and A (first 1); long
    // frames sum the L bytes after the second 68 (first 4).
    for (std::size_t i = first; i + 2 < b.size(); ++i) {
        sum = static_cast<std::uint8_t>(sum + b[i]);
    }
    return b[b.size() - 2] == sum && b.back() == kStop;
}

}  // namespace

void Serial_Frame_Assembler::Feed(std::span<const std::uint8_t> raw) {
    for (const std::uint8_t byte : raw) {
        if (mark_ == 0 && byte == kMark) {
            mark_ = 1;
        } else if (mark_ == 1) {
            // After a first FF, a second FF is a literal FF and any other byte is read as the 00
            // of an error mark.
            if (byte == kMark) {
                mark_ = 0;
                add(kMark);
            } else {
                mark_ = 2;  // FF 00: the next byte came with a parity or framing error
            }
        } else if (mark_ == 2) {
            mark_ = 0;
            garbled_ = true;
            bytes_.push_back(byte);
        } else {
            add(byte);
        }
    }
}

void Serial_Frame_Assembler::add(std::uint8_t byte) {
    // The byte is stored before any check, so a garbled collection keeps growing and Take still
    // returns everything received.
    bytes_.push_back(byte);
    if (garbled_) {
        return;
    }
    const auto& b = bytes_;
    if (b[0] != kAck && b[0] != kShortStart && b[0] != kLongStart) {
        garbled_ = true;
        return;
    }
    if (b[0] == kLongStart &&
        ((b.size() >= 3 && b[2] != b[1]) || (b.size() >= 4 && b[3] != kLongStart))) {
        garbled_ = true;
        return;
    }
    const std::size_t length = expected_length(b);
    // Zero means a long frame whose L byte has not come yet; both cases wait for more bytes.
    if (length == 0 || b.size() < length) {
        return;
    }
    if (b.size() > length) {
        garbled_ = true;  // more than one frame's bytes: a second answer overlapped
    } else if (b[0] == kShortStart && !checksum_ok(b, 1)) {
        garbled_ = true;
    } else if (b[0] == kLongStart && !checksum_ok(b, 4)) {
        garbled_ = true;
    }
}

Serial_Frame_Assembler::State Serial_Frame_Assembler::Status() const {
    if (bytes_.empty()) {
        return State::Empty;
    }
    if (garbled_) {
        return State::Garbled;
    }
    const std::size_t length = expected_length(bytes_);
    return length != 0 && bytes_.size() == length ? State::Complete : State::Partial;
}

std::vector<std::uint8_t> Serial_Frame_Assembler::Take() {
    auto out = std::move(bytes_);
    Clear();
    return out;
}

void Serial_Frame_Assembler::Clear() {
    bytes_.clear();
    garbled_ = false;
    mark_ = 0;
}

Serial_Line Serial_Line_For(std::int32_t baud, std::int32_t parity) {
    const char p = parity == 1 ? 'E' : parity == 2 ? 'O' : 'N';
    return {static_cast<unsigned>(baud > 0 ? baud : 2400), 8, p, 1};
}

std::uint32_t Serial_Quiet_Gap_Ms(std::int32_t baud) {
    const std::int32_t b = baud > 0 ? baud : 2400;
    // Integer division: at 2400 baud, 33000 / 2400 = 13, plus 5 gives 18 ms. A baud of 0 or below
    // is taken as 2400.
    return static_cast<std::uint32_t>(33000 / b + 5);
}

}  // namespace core::mbus
