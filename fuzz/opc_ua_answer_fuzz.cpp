// The discovery library reads the browse program's JSON answer; whatever it holds must give
// variables or an error, and every record's texts must cover their stated lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "browse_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer =
        opc_ua_search::Parse_Answer(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer.error.empty() && !answer.variables.empty()) {
        std::abort();
    }
    for (const auto& v : answer.variables) {
        const opcua_structure r = opc_ua_search::Record_Of(v);
        if (r.accessLevel > 3 || r.displayName[r.displayNameLength] != '\0' ||
            (r.byteStringLength > 0 && r.byteString == nullptr)) {
            std::abort();
        }
    }
    return 0;
}
