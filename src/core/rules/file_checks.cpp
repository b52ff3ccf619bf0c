/*
 * Lists every rule-editor project file with a function that rebuilds that editor's rules from the
 * project folder, loads the file as the window does and returns the first failure of its OK check.
 * Templates cover the Modbus variants, the field-bus members and the rule sets that follow Reset,
 * Load_Rules and Controllo_dati. BACnet, IEC 61850, EtherNet/IP, OPC UA and SNMP have their own
 * functions because they reset with project parameters, read other files or report lists
 * differently. Each grid-indexed failure becomes its message plus the section of the failing grid,
 * through as_file_failure.
 */
#include "rules/file_checks.h"

#include "rules/bacnet.h"
#include "rules/bacnet_slave.h"
#include "rules/can.h"
#include "rules/canopen.h"
#include "rules/devicenet.h"
#include "rules/dmx.h"
#include "rules/ethernetip.h"
#include "rules/iec61850_client.h"
#include "rules/iec61850_variables.h"
#include "rules/j1939_nmea.h"
#include "rules/knx.h"
#include "rules/modbus.h"
#include "rules/mqtt.h"
#include "rules/opc_ua.h"
#include "rules/opc_ua_client.h"
#include "rules/s7.h"
#include "rules/snmp.h"
#include "rules/tls.h"

namespace core::rules {

namespace {

namespace fs = std::filesystem;

// The list a failure concerns: its section element, or the root for rows under the root.
template <class Tables>
std::optional<FileFailure> as_file_failure(std::optional<RuleFailure> failure,
                                           const Tables& tables) {
    // Tables is any indexable collection of RuleTable pointers, a built-in array or a vector.
    // failure->grid indexes it without a bounds check, so each caller passes its tables in the
    // grid order its check numbers them.
    if (!failure) {
        return std::nullopt;
    }
    const auto& grid = tables[static_cast<std::size_t>(failure->grid)]->Schema();
    // The message is moved out, since the optional is taken by value and is not used again.
    return FileFailure{std::move(failure->message), std::string(grid.section)};
}

template <modbus::Variant V>
std::optional<FileFailure> check_modbus(const fs::path& project_dir, const lang::TextTable& texts) {
    // The variant selects both the rules that are set up and the name of the file that is read.
    modbus::ModbusRules set(V);
    modbus::Load_Rules(set, project_dir / modbus::File_Name(V));
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(modbus::Controllo_dati(set, texts), tables);
}

using MemberCheck = std::optional<RuleFailure> (*)(const MemberRules&, const lang::TextTable&);

// A field-bus member whose window loads its own file alone.
template <const MemberSchema& (*Member)(), MemberCheck Check>
std::optional<FileFailure> check_member(const fs::path& project_dir, const lang::TextTable& texts) {
    MemberRules rules(Member());
    rules.Load(project_dir / Member().file);
    // The failure's grid index is looked up in this list, which follows the schema's grid order.
    const auto tables = rules.Tables();
    return as_file_failure(Check(rules, texts), tables);
}

// The DMX window has one row per channel of ParGen.xml.
std::optional<FileFailure> check_dmx(const fs::path& project_dir, const lang::TextTable& texts) {
    MemberRules rules(dmx::Member());
    // The channels of ParGen.xml are handed to the loader along with the DMX file.
    dmx::Load(rules, dmx::Channels(project_dir / "ParGen.xml"), project_dir / dmx::kFile);
    const auto tables = rules.Tables();
    return as_file_failure(dmx::Check(rules, texts), tables);
}

// The offset window checks the slaves of DNETM_Net.xml with their offsets.
std::optional<FileFailure> check_offsets(const fs::path& project_dir,
                                         const lang::TextTable& texts) {
    auto slaves = devicenet::Load_Slave_DN(project_dir / devicenet::kNetFile);
    devicenet::Load_Offset_Slave_DN(project_dir / devicenet::kOffsetFile, slaves);
    const auto f = devicenet::Check_Data(slaves, texts);
    if (!f) {
        return std::nullopt;
    }
    // One line per file: the window's line break becomes a blank.
    std::string message;
    // A "\n\r" pair becomes one blank and its second character is skipped: "A\n\rB" gives "A B".
    for (std::size_t at = 0; at < f->message.size(); ++at) {
        if (f->message.compare(at, 2, "\n\r") == 0) {
            message += ' ';
            ++at;
        } else {
            message += f->message[at];
        }
    }
    // The list name is fixed because the slaves are not a grid of a schema.
    return FileFailure{message, "ByteOUT"};
}

namespace j = j1939_nmea;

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
std::optional<FileFailure> check_rule_set(const fs::path& project_dir,
                                          const lang::TextTable& texts) {
    // File is passed as a pointer because a string_view cannot itself be a template argument.
    // Load_Rules and Controllo_dati are found for Rules by argument-dependent lookup in the
    // namespace of the member's type.
    Rules set;
    set.Reset();
    Load_Rules(set, project_dir / *File);
    return as_file_failure(Controllo_dati(set, texts), tables_of(set));
}

// The master rules are checked for the BACnet variant of the project's parameters (BACnet/IP
// when they do not name one, as the window takes it).
std::optional<FileFailure> check_bacnet_master(const fs::path& project_dir,
                                               const lang::TextTable& texts) {
    bacnet::BACnetAccessRules set;
    // The variant is fixed before the file is read, because Reset prepares the tables that
    // Load_Rules then fills.
    set.Reset(bacnet::Read_BACnet_Type(project_dir).value_or(bacnet::kBACnetIP));
    bacnet::Load_Rules(set, project_dir / bacnet::kMasterFile);
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(bacnet::Controllo_dati(set, texts), tables);
}

// A file whose rows lack attributes they must hold fails before its rules are checked: the
// window warns about it at every show.
std::optional<FileFailure> missing_attributes(const fs::path& file, const RuleLoadReport& report,
                                              const lang::TextTable& texts) {
    // With no missing attributes there is no failure. Otherwise the message names the file and its
    // rows, and the section of the first missing entry names the list.
    if (report.missing_attributes.empty()) {
        return std::nullopt;
    }
    return FileFailure{Missing_Attributes_Message(texts, file, report),
                       report.missing_attributes.front().section};
}

std::optional<FileFailure> check_bacnet_slave(const fs::path& project_dir,
                                              const lang::TextTable& texts) {
    bacnet_slave::BACnetSlaveRules set;
    // The description limit comes from the project parameters and is set before the slave file is
    // loaded.
    set.Reset(bacnet_slave::Read_Desc_Limit(project_dir));
    const auto file = project_dir / bacnet_slave::kSlaveFile;
    // Here the load report is kept, because missing attributes fail the file before Controllo_dati
    // runs.
    if (auto failure = missing_attributes(file, bacnet_slave::Load_Rules(set, file), texts)) {
        return failure;
    }
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(bacnet_slave::Controllo_dati(set, texts), tables);
}

// The client selection reads its devices from the project's catalogue folder.
std::optional<FileFailure> check_iec61850_client(const fs::path& project_dir,
                                                 const lang::TextTable& texts) {
    iec61850_client::ClientSelection set;
    set.Reset();
    // Load_Client is given the folder rather than the file, because it reads kFile there and every
    // device model from the catalogue folder beneath it.
    iec61850_client::Load_Client(set, project_dir);
    const RuleTable* tables[] = {&set.variables};
    return as_file_failure(iec61850_client::Controllo_dati(set, texts), tables);
}

// The scanner rules with the target configurations of their rows.
std::optional<FileFailure> check_ethernetip(const fs::path& project_dir,
                                            const lang::TextTable& texts) {
    ethernetip::ScannerRules set;
    set.Reset();
    ethernetip::Load_Rules(set, project_dir / ethernetip::kFile);
    // The scanner has one grid, so any failure concerns the section of that table.
    const RuleTable* tables[] = {&set.table};
    return as_file_failure(ethernetip::Controllo_dati(set, texts), tables);
}

std::optional<FileFailure> check_opc_ua_server(const fs::path& project_dir,
                                               const lang::TextTable& texts) {
    opc_ua::ServerRules set;
    opc_ua::Load_Server(set, project_dir / opc_ua::kServerFile);
    const RuleTable* tables[] = {&set.rules};
    return as_file_failure(opc_ua::Controllo_dati(set, texts), tables);
}

// The client's failures name the server and the variable; the list is the one they are in.
std::optional<FileFailure> check_opc_ua_client(const fs::path& project_dir,
                                               const lang::TextTable& texts) {
    // The client's servers come back as a list, not as a table set, and their failure carries a
    // write flag instead of a grid index.
    const auto servers = opc_ua::Load_Client(project_dir / opc_ua::kClientFile);
    const auto failure = opc_ua::Controllo_Dati(servers, texts);
    if (!failure) {
        return std::nullopt;
    }
    // The write flag picks between the two list names.
    return FileFailure{failure->message, failure->write ? "OPC_UA_Write_Var" : "OPC_UA_Read_Var"};
}

std::optional<FileFailure> check_snmp_manager(const fs::path& project_dir,
                                              const lang::TextTable& texts) {
    snmp::ManagerRules set;
    // The manager has a single rules table, so any failure names the section of that table.
    snmp::Load_Manager(set, project_dir / snmp::kManagerFile);
    const RuleTable* tables[] = {&set.rules};
    return as_file_failure(snmp::Manager_Check(set, texts), tables);
}

std::optional<FileFailure> check_snmp_agent(const fs::path& project_dir,
                                            const lang::TextTable& texts) {
    snmp::AgentRules set;
    snmp::Load_Agent(set, project_dir / snmp::kAgentFile);
    // The agent's read and write tables are listed in the order its check numbers them.
    const RuleTable* tables[] = {&set.read, &set.write};
    return as_file_failure(snmp::Agent_Check(set, texts), tables);
}

// A constant array of plain function pointers: each template instantiation is fixed here, and a
// new member needs an entry of its own.
constexpr RuleFileCheck kChecks[] = {
    {bacnet::kMasterFile, check_bacnet_master},
    {bacnet_slave::kSlaveFile, check_bacnet_slave},
    {modbus::kSerialFile, check_modbus<modbus::Variant::Serial>},
    {modbus::kTcpFile, check_modbus<modbus::Variant::Tcp>},
    {can::kReceiveFile, check_member<can::Receive_Member, can::Check_Receive>},
    {can::kTransmitFile, check_member<can::Transmit_Member, can::Check_Transmit>},
    {canopen::kPDOFile, check_member<canopen::PDO_Member, canopen::Check_PDO>},
    {canopen::kSDOClientFile, check_member<canopen::SDO_Client_Member, canopen::Check_SDO_Client>},
    {canopen::kSDOServerFile, check_member<canopen::SDO_Server_Member, canopen::Check_SDO_Server>},
    {devicenet::kOffsetFile, check_offsets},
    {devicenet::kNetFile, check_member<devicenet::Net_Member, devicenet::Check_Net>},
    {dmx::kFile, check_dmx},
    {ethernetip::kFile, check_ethernetip},
    {j::kReceiveJ1939File, check_member<j::Receive_J1939_Member, j::Check_Receive_J1939>},
    {j::kTransmitJ1939File, check_member<j::Transmit_J1939_Member, j::Check_Transmit_J1939>},
    {j::kReceiveNMEAFile, check_member<j::Receive_NMEA_Member, j::Check_Receive_NMEA>},
    {j::kTransmitNMEAFile, check_member<j::Transmit_NMEA_Member, j::Check_Transmit_NMEA>},
    {knx::kFile, check_rule_set<knx::KNXRules, &knx::kFile>},
    {tls::kFile, check_rule_set<tls::KnownCertificates, &tls::kFile>},
    {iec61850_variables::kFile,
     check_rule_set<iec61850_variables::VariableRules, &iec61850_variables::kFile>},
    {iec61850_client::kFile, check_iec61850_client},
    {mqtt::kFile, check_rule_set<mqtt::MQTTRules, &mqtt::kFile>},
    {s7::kFile, check_rule_set<s7::S7Rules, &s7::kFile>},
    {opc_ua::kClientFile, check_opc_ua_client},
    {opc_ua::kServerFile, check_opc_ua_server},
    {snmp::kManagerFile, check_snmp_manager},
    {snmp::kAgentFile, check_snmp_agent},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const RuleFileCheck> Rule_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
