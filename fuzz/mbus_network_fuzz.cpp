// M_Bus.xml holds a project's meters and may be edited by hand or imported from elsewhere.
// Whatever it holds must load into a network (with or without an error), and the network loaded
// must survive a save and a second load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mbus/network.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace core::mbus;
    const auto loaded =
        Load_Network_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = Load_Network_Text(Serialize_Network(loaded.nodes));
    if (!again.error.empty() || again.nodes != loaded.nodes) {
        std::abort();
    }
    return 0;
}
