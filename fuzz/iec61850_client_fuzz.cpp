// IEC_61850_Client.xml is whatever the project folder holds (its catalogue folder is empty
// here, so every device is one whose SCL file has gone). Loading it must never fail, and what
// the window saves must load back to the same selection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "rules/iec61850_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace client = core::rules::iec61850_client;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No catalogue folder: every device named is missing, and is kept by name.
    const std::filesystem::path no_project = "/nonexistent/fuzz-project";
    client::ClientSelection sel;
    client::Load_Client_Text(sel, text, no_project);
    const std::string saved = client::Client_Document(sel);
    client::ClientSelection back;
    client::Load_Client_Text(back, saved, no_project);
    if (client::Client_Document(back) != saved) {
        std::abort();
    }
    return 0;
}
