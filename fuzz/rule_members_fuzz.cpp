// Project files of the Ethernet rule members come from users and other tools, and the TLS list
// holds pasted certificates: any bytes must load, check and give a hint without harm. The
// first byte picks the member; the rest is its file.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "fresh.h"
#include "lang/text_table.h"
#include "rules/iec61850_variables.h"
#include "rules/knx.h"
#include "rules/mqtt.h"
#include "rules/rule_file.h"
#include "rules/s7.h"
#include "rules/tls.h"

namespace {

namespace rules = core::rules;

// A member's rule set as a window has it before a load.
template <class Rules>
Rules& fresh() {
    static const Rules built;
    return fuzz::Fresh<0>(built);
}

}  // namespace

// Each member's Load_Rules is the rule-file loader over the member's grids; the bytes go to that
// loader straight from memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& tx = core::lang::Builtin_Table();
    switch (data[0] % 5) {
        case 0: {
            auto& set = fresh<rules::knx::KNXRules>();
            rules::Load_Rule_Text(body, {&set.table});
            (void)rules::knx::Controllo_dati(set, tx);
            break;
        }
        case 1: {
            auto& set = fresh<rules::iec61850_variables::VariableRules>();
            rules::Load_Rule_Text(body, {&set.table});
            (void)rules::iec61850_variables::Controllo_dati(set, tx);
            break;
        }
        case 2: {
            auto& set = fresh<rules::mqtt::MQTTRules>();
            rules::Load_Rule_Text(body, {&set.publish, &set.subscribe});
            (void)rules::mqtt::Controllo_dati(set, tx);
            break;
        }
        case 3: {
            auto& set = fresh<rules::s7::S7Rules>();
            rules::Load_Rule_Text(body, {&set.read, &set.write});
            (void)rules::s7::Controllo_dati(set, tx);
            break;
        }
        default: {
            auto& set = fresh<rules::tls::KnownCertificates>();
            rules::Load_Rule_Text(body, {&set.table});
            for (int r = 1; r < set.table.Rows(); ++r) {
                (void)rules::tls::Certificate_Hint(set.table.Cell(rules::tls::kCertificate, r), tx,
                                                   0);
            }
            (void)rules::tls::Certificate_Hint(body, tx, 0);
            break;
        }
    }
    return 0;
}
