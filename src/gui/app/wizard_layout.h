/*
 * Constant layout data for the wizard's step buttons: each button's text numbers or fixed caption,
 * and its position in the design. kActiveProfile picks the buttons the active profile shows and
 * gives their positions, along with the row size and step-label measures.
 */
#pragma once

#include <array>
#include <string_view>

namespace gui::wizard {

// A step button of the converter family: caption and hint are text numbers (-1 for a fixed
// design caption and no hint), the position is the design position.
struct StepButton {
    std::string_view name;
    // An index into the text table, or kNoText; in that case design_caption holds the fixed
    // caption.
    int caption;
    int hint;
    std::string_view design_caption;
    int left;
    int top;
};

// Marks a caption or hint that does not come from the text table. Only the BACnet EDE File and KNX
// Access entries use it.
inline constexpr int kNoText = -1;

// Each entry keeps its design position even when the active profile does not show it.
// kActiveProfile lists its own positions separately.
inline constexpr std::array<StepButton, 33> kStepButtons = {{
    {"Btn_New", 15, 22, "", 80, 112},
    {"Btn_Open", 16, 23, "", 258, 112},
    {"Btn_Prm_Gen", 20, 24, "", 80, 156},
    {"Btn_LoRaWAN_Access", 21, 25, "", 80, 200},
    {"Btn_PROFIBUS_GSD", 62, 63, "", 80, 244},
    {"Btn_CreateBin", 17, 26, "", 80, 288},
    {"Btn_BACnet_SetAccess", 27, 29, "", 80, 284},
    {"Btn_BACnet_EDE_File", kNoText, kNoText, "BACnet EDE File", 432, 503},
    {"Btn_MBus", 31, 32, "", 80, 242},
    {"Btn_ScanDecode", 33, 34, "", 516, 70},
    {"Btn_Modbus_Set_Access", 36, 37, "", 80, 368},
    {"Btn_CAN_Rec_Frame", 38, 39, "", 258, 241},
    {"Btn_CAN_Send_Frame", 40, 41, "", 258, 283},
    {"Btn_SDO_Server_CANopen", 46, 47, "", 432, 200},
    {"Btn_SDO_Client_CANopen", 48, 49, "", 432, 242},
    {"Btn_PDO_CANopen", 50, 51, "", 432, 283},
    {"Btn_CANopen_EDS", 52, 53, "", 608, 503},
    {"Btn_DNet_Net", 54, 55, "", 608, 200},
    {"Btn_DNet_Offset", 56, 57, "", 608, 242},
    {"Btn_DMX_Default", 58, 59, "", 608, 284},
    {"Btn_EtherNetIP_Access", 60, 61, "", 258, 368},
    {"Btn_KNX_Access", kNoText, kNoText, "KNX Access", 80, 410},
    {"Btn_PROFINET_XML", 64, 65, "", 80, 503},
    {"Btn_IEC61850_Client", 66, 67, "", 258, 326},
    {"Btn_IEC61850_Access", 68, 69, "", 432, 326},
    {"Btn_TLS_List_Certificates", 70, 71, "", 432, 368},
    {"Btn_MQTT_Set_Topic", 72, 73, "", 258, 200},
    {"Btn_OPC_UA_Client_Access", 74, 75, "", 258, 410},
    {"Btn_OPC_UA_Server_Access", 76, 77, "", 434, 410},
    {"Btn_S7_Protocol_Access", 78, 79, "", 608, 368},
    {"Btn_SNMP_Manager_Access", 80, 81, "", 608, 410},
    {"Btn_SNMP_Trap", 82, 83, "", 80, 452},
    {"Btn_SNMP_MIB", 84, 85, "", 80, 545},
}};

// Buttons that work while no project is open.
inline constexpr std::array<std::string_view, 2> kProjectlessSteps = {"Btn_New", "Btn_Open"};

// The active profile: the step buttons it shows, where, and how many step labels.
struct Placement {
    std::string_view name;
    int left;
    int top;
};

struct Profile {
    int step_count;
    // Holds six buttons while step_count is 5. Btn_New and Btn_Open share the first row (top 112),
    // so six buttons fill five rows.
    std::array<Placement, 6> shown;
};

// The rows are kStepPitch apart: 112, 156, 200, 244, 288. These match the design positions of the
// same buttons in kStepButtons.
inline constexpr Profile kActiveProfile = {
    5,
    {{
        {"Btn_New", 80, 112},
        {"Btn_Open", 258, 112},
        {"Btn_Prm_Gen", 80, 156},
        {"Btn_LoRaWAN_Access", 80, 200},
        {"Btn_PROFIBUS_GSD", 80, 244},
        {"Btn_CreateBin", 80, 288},
    }},
};

// The last button of the active profile, Btn_CreateBin at top 288.
inline constexpr std::string_view kLastStepButton = "Btn_CreateBin";
inline constexpr int kClientWidth = 694;
inline constexpr int kStepLabelTop = 128;
inline constexpr int kStepPitch = 44;
inline constexpr int kStepLabelCount = 8;
inline constexpr int kStepButtonWidth = 170;
inline constexpr int kStepButtonHeight = 36;

}  // namespace gui::wizard
