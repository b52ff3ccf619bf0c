// Brackwell.xml sits beside the program and is read at every start: whatever it holds must give
// settings, and the settings must survive a save and a second load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/settings.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace core::app;
    Settings settings =
        Load_Settings_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    const Settings again = Load_Settings_Text(Settings_Document(settings));
    for (auto* text : {&settings.projectname, &settings.ipaddress, &settings.language}) {
        *text = fuzz::Blank_As_Empty(*text);
    }
    fuzz::Check(again == settings);
    return 0;
}
