// ParGen.xml is the parameter file of every project and may be edited by hand. Whatever it
// holds must load into a parameter set the window can show, pass or fail the OK check with a
// known message, and survive a save and a second load unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "lang/text_table.h"
#include "params/pargen.h"

namespace {

using namespace core::params;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParGen values =
        Load_ParGen_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& e : kParGenElements) {
        const std::string& value = values[e.element];
        if (e.kind == ParKind::Flag) {
            fuzz::Check(value == "0" || value == "1");
        } else if (e.kind == ParKind::List && !e.items.empty()) {
            fuzz::Check(value.empty() ||
                        std::find(e.items.begin(), e.items.end(), value) != e.items.end());
        }
    }
    fuzz::Check(values["LoRa_Payload_Size"] == std::to_string(values.Max_Payload()));

    if (const auto failure = Controllo_Dati(values, core::lang::Builtin_Table())) {
        fuzz::Check(!failure->message.empty() && !failure->element.empty());
        (void)values[failure->element];
    }

    const ParGen again = Load_ParGen_Text(ParGen_Document(values));
    ParGen expected = values;
    for (const auto& e : kParGenElements) {
        expected[e.element] = fuzz::Blank_As_Empty(expected[e.element]);
    }
    fuzz::Check(again == expected);
    return 0;
}
