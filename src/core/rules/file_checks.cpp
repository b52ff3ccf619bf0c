#include "rules/file_checks.h"

#include "rules/iec61850_variables.h"
#include "rules/knx.h"
#include "rules/modbus.h"
#include "rules/mqtt.h"
#include "rules/s7.h"
#include "rules/tls.h"

namespace core::rules {

namespace {

namespace fs = std::filesystem;

// The list a failure concerns: its section element, or the root for rows under the root.
template <class Tables>
std::optional<FileFailure> as_file_failure(std::optional<RuleFailure> failure,
                                           const Tables& tables) {
    if (!failure) {
        return std::nullopt;
    }
    const auto& grid = tables[static_cast<std::size_t>(failure->grid)]->Schema();
    return FileFailure{std::move(failure->message), std::string(grid.section)};
}

template <modbus::Variant V>
std::optional<FileFailure> check_modbus(const fs::path& project_dir, const lang::TextTable& texts) {
    modbus::ModbusRules set(V);
    modbus::Load_Rules(set, project_dir / modbus::File_Name(V));
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(modbus::Controllo_dati(set, texts), tables);
}

// The tables of a member's lists, in grid order.
std::vector<const RuleTable*> tables_of(const knx::KNXRules& set) {
    return {&set.table};
}
std::vector<const RuleTable*> tables_of(const iec61850_variables::VariableRules& set) {
    return {&set.table};
}
std::vector<const RuleTable*> tables_of(const tls::KnownCertificates& set) {
    return {&set.table};
}
std::vector<const RuleTable*> tables_of(const mqtt::MQTTRules& set) {
    return {&set.publish, &set.subscribe};
}
std::vector<const RuleTable*> tables_of(const s7::S7Rules& set) {
    return {&set.read, &set.write};
}

// A member whose window resets its rule set, loads the file and checks it.
template <class Rules, const std::string_view* File>
std::optional<FileFailure> check_member(const fs::path& project_dir, const lang::TextTable& texts) {
    Rules set;
    set.Reset();
    Load_Rules(set, project_dir / *File);
    return as_file_failure(Controllo_dati(set, texts), tables_of(set));
}

constexpr RuleFileCheck kChecks[] = {
    {modbus::kSerialFile, check_modbus<modbus::Variant::Serial>},
    {modbus::kTcpFile, check_modbus<modbus::Variant::Tcp>},
    {knx::kFile, check_member<knx::KNXRules, &knx::kFile>},
    {tls::kFile, check_member<tls::KnownCertificates, &tls::kFile>},
    {iec61850_variables::kFile,
     check_member<iec61850_variables::VariableRules, &iec61850_variables::kFile>},
    {mqtt::kFile, check_member<mqtt::MQTTRules, &mqtt::kFile>},
    {s7::kFile, check_member<s7::S7Rules, &s7::kFile>},
};

}  // namespace

std::span<const RuleFileCheck> Rule_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
