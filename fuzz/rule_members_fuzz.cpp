// Project files of the Ethernet rule members come from users and other tools, and the TLS list
// holds pasted certificates: any bytes must load, check and give a hint without harm. The
// first byte picks the member; the rest is its file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "rules/iec61850_variables.h"
#include "rules/knx.h"
#include "rules/mqtt.h"
#include "rules/s7.h"
#include "rules/tls.h"

namespace {

namespace rules = core::rules;

const core::lang::TextTable& texts() {
    static const core::lang::TextTable table = [] {
        core::lang::TextTable t;
        t.Fill_Builtin();
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto file = std::filesystem::temp_directory_path() /
                      ("rule_members_fuzz_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << body;
    const auto& tx = texts();
    switch (data[0] % 5) {
        case 0: {
            rules::knx::KNXRules set;
            rules::knx::Load_Rules(set, file);
            (void)rules::knx::Controllo_dati(set, tx);
            break;
        }
        case 1: {
            rules::iec61850_variables::VariableRules set;
            rules::iec61850_variables::Load_Rules(set, file);
            (void)rules::iec61850_variables::Controllo_dati(set, tx);
            break;
        }
        case 2: {
            rules::mqtt::MQTTRules set;
            rules::mqtt::Load_Rules(set, file);
            (void)rules::mqtt::Controllo_dati(set, tx);
            break;
        }
        case 3: {
            rules::s7::S7Rules set;
            rules::s7::Load_Rules(set, file);
            (void)rules::s7::Controllo_dati(set, tx);
            break;
        }
        default: {
            rules::tls::KnownCertificates set;
            rules::tls::Load_Rules(set, file);
            for (int r = 1; r < set.table.Rows(); ++r) {
                (void)rules::tls::Certificate_Hint(set.table.Cell(rules::tls::kCertificate, r), tx,
                                                   0);
            }
            (void)rules::tls::Certificate_Hint(body, tx, 0);
            break;
        }
    }
    std::filesystem::remove(file);
    return 0;
}
