#include "rules/file_checks.h"

#include "app/parsers.h"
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

std::optional<FileFailure> check_knx(const fs::path& project_dir, const lang::TextTable& texts) {
    knx::KNXRules set;
    set.Reset(app::Decimal_Separator());
    knx::Load_Rules(set, project_dir / knx::kFile);
    const RuleTable* tables[] = {&set.table};
    return as_file_failure(knx::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_mqtt(const fs::path& project_dir, const lang::TextTable& texts) {
    mqtt::MQTTRules set;
    mqtt::Load_Rules(set, project_dir / mqtt::kFile);
    const RuleTable* tables[] = {&set.publish, &set.subscribe};
    return as_file_failure(mqtt::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_s7(const fs::path& project_dir, const lang::TextTable& texts) {
    s7::S7Rules set;
    s7::Load_Rules(set, project_dir / s7::kFile);
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(s7::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_iec61850_variables(const fs::path& project_dir,
                                                    const lang::TextTable& texts) {
    iec61850_variables::VariableRules set;
    set.Reset(app::Decimal_Separator());
    iec61850_variables::Load_Rules(set, project_dir / iec61850_variables::kFile);
    const RuleTable* tables[] = {&set.table};
    return as_file_failure(iec61850_variables::Controllo_dati(set, texts), tables);
}

// The certificate list has no check (its OK always saves): loading it is all there is to do.
std::optional<FileFailure> check_tls(const fs::path& project_dir, const lang::TextTable&) {
    tls::KnownCertificates set;
    tls::Load_Rules(set, project_dir / tls::kFile);
    return std::nullopt;
}

constexpr RuleFileCheck kChecks[] = {
    {modbus::kSerialFile, check_modbus<modbus::Variant::Serial>},
    {modbus::kTcpFile, check_modbus<modbus::Variant::Tcp>},
    {knx::kFile, check_knx},
    {tls::kFile, check_tls},
    {iec61850_variables::kFile, check_iec61850_variables},
    {mqtt::kFile, check_mqtt},
    {s7::kFile, check_s7},
};

}  // namespace

std::span<const RuleFileCheck> Rule_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
