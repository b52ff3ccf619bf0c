// Brackwell.xml sits beside the program and is read at every start: whatever it holds must give
// settings, and the settings must survive a save and a second load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/settings.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace core::app;
    const Settings settings = Load_Settings(fuzz::Write_Input("Brackwell.xml", data, size));
    const Settings again =
        Load_Settings(fuzz::Write_Input("saved.xml", Settings_Document(settings)));
    if (!(again == settings)) {
        std::abort();
    }
    return 0;
}
