// EtherNetIP_Master_Rules.xml is whatever the project folder holds, target configurations
// included. Any file must load and check without harm, and what the window saves must load
// back to the same rows and configurations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "lang/text_table.h"
#include "rules/ethernetip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace enip = core::rules::ethernetip;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    enip::ScannerRules set;
    set.Reset();
    enip::Load_Rules_Text(set, text);
    (void)enip::Controllo_dati(set, core::lang::Builtin_Table());
    for (int r = 1; r <= enip::kAdapters; ++r) {
        if (const auto* target = set.Target(r)) {
            fuzz::Check(core::readers::GetConfigStrData(*target).size() <=
                        core::readers::kMaxConfigDataBytes * 5);
        }
    }
    const std::string saved = enip::Rules_Document(set);
    enip::ScannerRules back;
    back.Reset();
    enip::Load_Rules_Text(back, saved);
    fuzz::Check(enip::Rules_Document(back) == saved);
    return 0;
}
