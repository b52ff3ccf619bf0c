// EDE files come from device vendors: any bytes must read without harm, and every object kept
// must be one an import can take over.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "readers/ede_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = core::readers::Read_EDE_Text(text);
    for (const auto& v : result.vars) {
        fuzz::Check(core::readers::Find_EDE_Object_Type(v.object_type) != nullptr);
        fuzz::Check(v.import && v.read && v.write == v.commandable);
    }
    fuzz::Check(result.vars.empty() == (result.problem != core::readers::EdeProblem::None));
    return 0;
}
