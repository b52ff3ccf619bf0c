#include "rules/file_checks.h"

#include "rules/modbus.h"
#include "rules/opc_ua.h"
#include "rules/snmp.h"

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

std::optional<FileFailure> check_opc_ua_server(const fs::path& project_dir,
                                               const lang::TextTable& texts) {
    opc_ua::ServerRules set;
    opc_ua::Load_Server(set, project_dir / opc_ua::kServerFile);
    const RuleTable* tables[] = {&set.rules};
    return as_file_failure(opc_ua::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_snmp_manager(const fs::path& project_dir,
                                              const lang::TextTable& texts) {
    snmp::ManagerRules set;
    snmp::Load_Manager(set, project_dir / snmp::kManagerFile);
    const RuleTable* tables[] = {&set.rules};
    return as_file_failure(snmp::Manager_Check(set, texts), tables);
}

std::optional<FileFailure> check_snmp_agent(const fs::path& project_dir,
                                            const lang::TextTable& texts) {
    snmp::AgentRules set;
    snmp::Load_Agent(set, project_dir / snmp::kAgentFile);
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(snmp::Agent_Check(set, texts), tables);
}

constexpr RuleFileCheck kChecks[] = {
    {modbus::kSerialFile, check_modbus<modbus::Variant::Serial>},
    {modbus::kTcpFile, check_modbus<modbus::Variant::Tcp>},
    {opc_ua::kServerFile, check_opc_ua_server},
    {snmp::kManagerFile, check_snmp_manager},
    {snmp::kAgentFile, check_snmp_agent},
};

}  // namespace

std::span<const RuleFileCheck> Rule_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
