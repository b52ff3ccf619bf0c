// Record areas and long frames come from meters on the bus: any bytes must decode without
// reading past the input, and every record must stay within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "mbus/decoder.h"
#include "mbus/wired.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // One list serves every input: a fresh one per input spends more time in the sanitizer's
    // allocator (fresh pages, filled) than in the decoder.
    static std::vector<core::mbus::TVariable_MBus> list;
    for (const bool wireless : {false, true}) {
        list.clear();
        core::mbus::Decode_Records(list, bytes, {.wireless = wireless});
        for (const auto& record : list) {
            if (record.nbyte < 0 || static_cast<std::size_t>(record.nbyte) > size) {
                std::abort();
            }
        }
    }
    if (const auto decoded = core::mbus::Decode_Wired_Telegram(bytes)) {
        if (!core::mbus::Is_Valid_Telegram(bytes)) {
            std::abort();
        }
    }
    return 0;
}
