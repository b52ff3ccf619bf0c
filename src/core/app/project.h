#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace core::app {

// The fixed file set of a project, in order; each window reads and writes its own file.
inline constexpr std::array<std::string_view, 30> kProjectFiles = {
    "ParGen.xml",
    "LoRaWAN_SetAccess.xml",
    "ModbusM_SetAccess.xml",
    "M_Bus.xml",
    "ModbusTCPM_SetAccess.xml",
    "CAN_Rec_Frames.xml",
    "CAN_Send_Frames.xml",
    "SDO_Server_CANopen.xml",
    "SDO_Client_CANopen.xml",
    "PDO_CANopen.xml",
    "DNETM_Net.xml",
    "DNETM_DefOff.xml",
    "J1939_Rec_Frames.xml",
    "J1939_Send_Frames.xml",
    "NMEA_Rec_Frames.xml",
    "NMEA_Send_Frames.xml",
    "DMX_Default_Values.xml",
    "KNX_SetAccess.xml",
    "BACnet_Slave_SetAccess.xml",
    "BACnet_Master_Access.xml",
    "EtherNetIP_Master_Rules.xml",
    "IEC_61850_Client.xml",
    "TLS_Known_Cert.xml",
    "IEC61850_Variables.xml",
    "MQTT_Set_Topic.xml",
    "OPC_UA_Client.xml",
    "OPC_UA_Server.xml",
    "S7_Protocol.xml",
    "SNMP_Manager.xml",
    "SNMP_Trap.xml",
};

// The full paths of the project files, computed whenever a project becomes active.
class ProjectFiles {
public:
    // Empty paths while no project is open.
    void Set_Files(const std::filesystem::path& project_path);
    // Path of one of kProjectFiles; empty for an unknown name or while no project is open.
    const std::filesystem::path& Path(std::string_view file_name) const;
    const std::vector<std::filesystem::path>& All() const { return paths_; }

private:
    std::vector<std::filesystem::path> paths_;
};

// Text numbers of the new-project refusals.
inline constexpr int kTextNameRefused = 105;
inline constexpr int kTextNameExists = 106;
inline constexpr int kTextNameEmpty = 107;

// Creates PROJECTS/<name> and its bin folder. Returns the text number of the refusal, or
// nothing on success. A name is refused (nothing is created) when it is empty (107), when a
// folder of that name exists, compared without regard to case (106), or when the name could
// leave PROJECTS or holds a character that a project folder cannot carry portably (105).
std::optional<int> Create_New_Project(const Folders& folders, std::string_view name);

// Sub-folders of PROJECTS, sorted without regard to case.
std::vector<std::string> List_Projects(const std::filesystem::path& projects_folder);

// The entry the open window selects: the active project's name compared without regard to
// case, else the first entry, else none.
std::optional<std::size_t> Select_Project(const std::vector<std::string>& names,
                                          std::string_view active_name);

// Compares two names ASCII-case-insensitively.
bool Equal_No_Case(std::string_view a, std::string_view b);

}  // namespace core::app
