#include "rules/file_checks.h"

#include "rules/bacnet.h"
#include "rules/bacnet_slave.h"
#include "rules/modbus.h"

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

// The master rules are checked for the BACnet variant of the project's parameters (BACnet/IP
// when they do not name one, as the window takes it).
std::optional<FileFailure> check_bacnet_master(const fs::path& project_dir,
                                               const lang::TextTable& texts) {
    bacnet::BACnetAccessRules set;
    set.Reset(bacnet::Read_BACnet_Type(project_dir).value_or(bacnet::kBACnetIP));
    bacnet::Load_Rules(set, project_dir / bacnet::kMasterFile);
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(bacnet::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_bacnet_slave(const fs::path& project_dir,
                                              const lang::TextTable& texts) {
    bacnet_slave::BACnetSlaveRules set;
    set.Reset(bacnet_slave::Read_Desc_Limit(project_dir));
    bacnet_slave::Load_Rules(set, project_dir / bacnet_slave::kSlaveFile);
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(bacnet_slave::Controllo_dati(set, texts), tables);
}

constexpr RuleFileCheck kChecks[] = {
    {bacnet::kMasterFile, check_bacnet_master},
    {bacnet_slave::kSlaveFile, check_bacnet_slave},
    {modbus::kSerialFile, check_modbus<modbus::Variant::Serial>},
    {modbus::kTcpFile, check_modbus<modbus::Variant::Tcp>},
};

}  // namespace

std::span<const RuleFileCheck> Rule_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
