// A rule file is whatever the project folder holds. Loading it into both Modbus master
// windows must never fail, their checks must run, and what a window saves must load back to
// the same rule list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fresh.h"
#include "lang/text_table.h"
#include "rules/modbus.h"

namespace {

namespace mb = core::rules::modbus;

const mb::ModbusRules& built(mb::Variant variant) {
    static const mb::ModbusRules tcp(mb::Variant::Tcp);
    static const mb::ModbusRules serial(mb::Variant::Serial);
    return variant == mb::Variant::Tcp ? tcp : serial;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto variant : {mb::Variant::Tcp, mb::Variant::Serial}) {
        const bool tcp = variant == mb::Variant::Tcp;
        auto& set = tcp ? fuzz::Fresh<0>(built(variant)) : fuzz::Fresh<2>(built(variant));
        core::rules::Load_Rule_Text(text, {&set.read, &set.write});
        (void)mb::Controllo_dati(set, core::lang::Builtin_Table());
        const std::string saved = mb::Rules_Document(set);
        auto& back = tcp ? fuzz::Fresh<1>(built(variant)) : fuzz::Fresh<3>(built(variant));
        core::rules::Load_Rule_Text(saved, {&back.read, &back.write});
        for (auto [a, b] : {std::pair{&set.read, &back.read}, std::pair{&set.write, &back.write}}) {
            if (a->Rule_Count() != b->Rule_Count()) {
                std::abort();
            }
            for (int r = 1; r <= a->Rule_Count(); ++r) {
                for (int c = 1; c < a->Cols(); ++c) {
                    if (a->Cell(c, r) != b->Cell(c, r)) {
                        std::abort();
                    }
                }
            }
        }
    }
    return 0;
}
