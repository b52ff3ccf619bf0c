// Bytes from a serial M-Bus line come from meters and from noise: any bytes, in any pieces,
// must assemble without harm, and a frame called complete must be one whole frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mbus/serial_frames.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using State = core::mbus::Serial_Frame_Assembler::State;
    core::mbus::Serial_Frame_Assembler a;
    // The first byte chooses how the rest is cut into reads.
    const std::size_t piece = size > 0 ? (data[0] % 7) + 1 : 1;
    const std::span<const std::uint8_t> bytes(data, size);
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
        a.Feed(bytes.subspan(at, std::min(piece, size - at)));
        if (a.Status() == State::Complete) {
            const auto frame = a.Take();
            check(!frame.empty());
            check(frame.size() == 1 || frame.back() == 0x16);
            check(a.Status() == State::Empty);
        }
    }
    (void)a.Take();
    return 0;
}
