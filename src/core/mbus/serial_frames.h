#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Frames of a serial M-Bus line. Bytes arrive in pieces; a frame is complete when its own
// structure says so (E5; 10 C A CS 16; 68 L L 68 ... CS 16). Bytes that cannot belong to one
// frame, bytes marked with a parity or framing error, or bytes after a complete frame make the
// collection garbled: on a bus this is what two meters answering at once look like.
namespace core::mbus {

class Serial_Frame_Assembler {
public:
    enum class State { Empty, Partial, Complete, Garbled };

    // Bytes as read from a port set to mark errors (PARMRK): FF 00 X is X received with an
    // error, FF FF is one FF byte.
    void Feed(std::span<const std::uint8_t> raw);
    State Status() const;
    // The collected bytes; the assembler starts afresh.
    std::vector<std::uint8_t> Take();
    void Clear();

private:
    void add(std::uint8_t byte);

    std::vector<std::uint8_t> bytes_;
    bool garbled_ = false;
    int mark_ = 0;  // bytes of an FF mark seen so far
};

// The line settings of a scan on the serial transport: the chosen speed and parity (0 none,
// 1 even, 2 odd, as the scan settings number them), always 8 data bits and 1 stop bit.
struct Serial_Line {
    unsigned baud;
    int data_bits;
    char parity;  // 'N', 'E' or 'O'
    int stop_bits;
    bool operator==(const Serial_Line&) const = default;
};
Serial_Line Serial_Line_For(std::int32_t baud, std::int32_t parity);

// Real time a serial answer must stay quiet to count as ended: three characters of 11 bits at
// `baud` and a margin for the operating system.
std::uint32_t Serial_Quiet_Gap_Ms(std::int32_t baud);

}  // namespace core::mbus
