#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/project_file.h"

namespace core::mbus {

// One data point of a meter: which record of the meter's telegram it takes and the register
// where the converter puts the value.
struct TVariabile {
    bool Enable = false;
    std::string Description;
    std::int32_t Type_Of_Data = 0;
    std::int32_t Function_Field = 0;
    std::int32_t Dimension = 0;
    std::int32_t Unita = 0;
    std::int32_t PositionData = 0;
    std::uint32_t Storage_Number = 0;
    std::int32_t Tariff = 0;
    std::uint8_t VIFE = 0;
    bool BCDtoINT = false;
    std::int32_t Length = 0;
    std::string VIF_ASCII;
    bool Conv_Float = false;
    bool Force_Int32 = false;
    bool TP_Mod_Regs = false;
    std::int32_t TP_Mod_Year = 0;
    std::uint16_t Position = 1;
    std::uint8_t Post_Operation = 0;

    bool operator==(const TVariabile&) const = default;
};

// One meter of the network, wired or wireless, owning its variables.
struct TNodo {
    std::uint8_t Enable = 1;
    std::string Description;
    std::int32_t Node_Pri = 1;
    std::int32_t Node_Sec = 1;
    std::uint8_t Send_SNK = 0;
    std::uint8_t Reset_App = 0;
    std::vector<TVariabile> Var_List;
    std::uint8_t Enable_NS = 0;
    std::int32_t Node_State = 0;
    std::uint8_t Enable_IN = 0;
    std::int32_t Ident_Num = 0;
    std::uint8_t BCDtoINT_IN = 0;
    std::int32_t Swap_Ident = 0;
    std::uint8_t Node_ID_Type = 0;
    std::uint8_t Var_List_Type = 0;
    std::uint8_t Cut_After = 0;
    std::uint8_t Enable_MS = 0;
    std::int32_t Manufacturer_Spec = 0;
    std::uint8_t MSD_Length = 0;
    std::uint8_t MSD_Offset = 0;
    std::uint8_t MBus_Type = 1;
    std::string wMBus_ManID;
    std::string wMBus_Add;
    std::string wMBus_Ver;
    std::string wMBus_DevType;
    std::uint8_t wMBus_En_Key = 0;
    std::array<std::string, 16> wMBus_Key;
    std::uint8_t Enable_RSSI = 0;
    std::int32_t RSSI = 0;
    std::uint8_t Enable_AN = 0;
    std::int32_t Access_Number = 0;

    bool operator==(const TNodo&) const = default;
};

// `Node_ID_Type` values.
inline constexpr std::uint8_t kPrimaryAddressing = 0;
inline constexpr std::uint8_t kSecondaryAddressing = 1;
// `MBus_Type` values.
inline constexpr std::uint8_t kWireless = 0;
inline constexpr std::uint8_t kWired = 1;

using Nodi_List = std::vector<TNodo>;

// A number as the user types it: decimal, or hexadecimal with the prefix 0x or $; -1 for a text
// that is not one, so that it fails every range check.
std::int64_t Typed_Number(std::string_view text);

// The network file of a project.
inline constexpr const char* kNetworkFileName = "M_Bus.xml";
inline constexpr const char* kNetworkFileVersion = "1.002";
inline constexpr const char* kNetworkRoot = "M-Bus_Network";

struct LoadNetworkResult {
    Nodi_List nodes;    // everything read before a failure stays loaded
    std::string error;  // empty, or the conversion error that stopped the load
    // The file exists but could not be read (damaged): nothing was read, and the file must
    // not be replaced by the empty network, or the user's data would be lost.
    bool unreadable = false;
    FileReport file;  // what the read found, with the reason of a damaged file
};

// Reads M_Bus.xml. A missing file gives an empty network; a missing or unreadable optional
// attribute takes its default. A variable without a number in Type, Fun_Field or Dim stops the
// load there with a conversion error. A damaged file (not well-formed, another root element,
// unreadable, no regular file) gives an empty network marked `unreadable`, with the reason in
// `error`.
LoadNetworkResult Load_Network(const std::filesystem::path& file);
// The same from the bytes of an existing file.
LoadNetworkResult Load_Network_Text(std::string_view bytes);

// The document text that Save_Network writes.
std::string Serialize_Network(const Nodi_List& nodes);

// Writes the whole network, replacing the file atomically. Returns an empty string or the reason
// of the failure.
std::string Save_Network(const Nodi_List& nodes, const std::filesystem::path& file);

// Copies `chosen` byte for byte over the project's network file (replacing it atomically) and
// loads the network from it. The caller asks for confirmation first when the file exists. A
// chosen file that cannot be read or is not well-formed leaves the project's file untouched and
// comes back `unreadable`.
LoadNetworkResult Import_Network(const std::filesystem::path& chosen,
                                 const std::filesystem::path& project_file);

}  // namespace core::mbus
