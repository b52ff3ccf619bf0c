// Boot-protocol datagrams arrive from the network, at the updater and at the simulated device.
// A decoded packet must encode back to the same bytes, and the device must answer it with a
// packet that encodes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "device/boot_device.h"
#include "device/update_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace core::device;
    const std::span<const std::uint8_t> datagram(data, size);
    const auto packet = Decode_Packet(datagram);
    if (!packet) {
        return 0;
    }
    const auto again = Encode_Packet(*packet);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
        std::abort();
    }
    Decode_Hello_Info(packet->payload);
    Boot_Device device;
    device.Set_Dump_Action([] { return true; });
    device.Handle(Make_Request(Boot_Command::Write, 1, 0x7000, std::vector<std::uint8_t>(64, 1)));
    if (const auto answer = device.Handle(*packet)) {
        if (!Decode_Packet(Encode_Packet(*answer)) || !Is_Answer_To(*answer, *packet)) {
            std::abort();
        }
    }
    return 0;
}
