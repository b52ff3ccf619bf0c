// OPC_UA_Client.xml is whatever the project folder holds. Loading it must never fail, and what
// the window saves must load back to the same servers and variables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/opc_ua_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ua = core::rules::opc_ua;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto servers = ua::Load_Client_Text(text);
    const auto back = ua::Load_Client_Text(ua::Client_Document(servers));
    // Loading normalises (flags, node identifiers); a second round changes nothing more.
    if (ua::Client_Document(back) != ua::Client_Document(servers)) {
        std::abort();
    }
    return 0;
}
