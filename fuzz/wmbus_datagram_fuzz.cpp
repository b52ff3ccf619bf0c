// Wireless datagrams arrive from anyone in radio range. The first input byte picks the module
// and the key; the rest is the datagram, taken once to learn the meter and again with its key
// so that both decryption paths run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mbus/wireless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    using namespace core::mbus;
    const TRadioModule module =
        (data[0] & 1) != 0 ? TRadioModule::rmRadioCrafts : TRadioModule::rmTelit;
    const std::span<const std::uint8_t> datagram(data + 1, size - 1);
    wMBus_List list;
    const auto now = std::chrono::system_clock::time_point{};
    const auto first = Process_Datagram(list, datagram, module, now);
    if (!first) {
        return 0;
    }
    if (*first >= list.size()) {
        std::abort();
    }
    list[*first].Enable_Key = true;
    list[*first].Key.fill(data[0]);
    const auto again = Process_Datagram(list, datagram, module, now);
    if (again != first || list.size() != 1) {
        std::abort();
    }
    return 0;
}
