// IEC_61850_Client.xml is whatever the project folder holds (its catalogue folder is empty
// here, so every device is one whose SCL file has gone). Loading it must never fail, and what
// the window saves must load back to the same selection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "input_file.h"
#include "rules/iec61850_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace client = core::rules::iec61850_client;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::Write_Input(client::kFile, text);
    client::ClientSelection sel;
    client::Load_Client(sel, fuzz::Input_Folder());
    const std::string saved = client::Client_Document(sel);
    fuzz::Write_Input(client::kFile, saved);
    client::ClientSelection back;
    client::Load_Client(back, fuzz::Input_Folder());
    if (client::Client_Document(back) != saved) {
        std::abort();
    }
    return 0;
}
