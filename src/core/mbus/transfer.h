#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/project_file.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"

// The transfer of scanned meters into the project's M_Bus.xml, replacing the file or adding to
// it, with the allocation of data registers.
namespace core::mbus {

// The transfer request.
struct TSaveConfXML {
    std::int32_t Append = 0;  // 1: add to the existing file
    std::int32_t XML_Code_Dev = 0;
    std::int32_t Mod_Start = 1;  // first data register
    std::int32_t Index_Baud = 3;
    std::int32_t Index_Par = 1;
    std::int32_t Node_ID_Type = 0;
    std::int32_t SND_NKE = 0;
    std::int32_t Reset_App = 0;
    std::int32_t Cut_After = 3;
    std::int32_t StartModnode = 0;        // 1: a start register per meter (mode 1)
    std::vector<std::int32_t> SMN_Array;  // the per-meter start registers
    bool En_NodeState = false;
    bool En_IdeNum = false;
    bool Check_BCD = false;  // "Check BCD to int if Variable is BCD"
    std::filesystem::path File_Name;
};

// The ticks of a wired meter's tree item and of its records' items; a meter without ticks (no
// tree item) counts as ticked throughout.
struct Meter_Ticks {
    bool meter = true;
    std::vector<bool> records;
};

struct Transfer_Result {
    bool written = false;     // nothing is written for an empty list
    std::string error;        // the file to add to could not be read, or the save failed
    bool unreadable = false;  // the file to add to is damaged: it was left as it is
    FileReport file;          // what reading the file to add to found
};

// Device codes for which the window asks for start registers.
bool Asks_Start_Register(std::int32_t device_code);

// Dim (dimension index) and registers taken by a record of data-field code `code` with data
// length `length` (variable-length records).
struct Register_Use {
    std::int32_t dim;
    std::int32_t registers;
};
Register_Use Registers_Of(std::uint8_t code, std::int32_t length);

// The description written for a record: description + " (U" unit "S" storage "T" tariff ")".
std::string Record_Description(const TVariable_MBus& record);

Transfer_Result Transfer_Wired(const std::vector<TSlave_MBus>& meters,
                               const std::vector<Meter_Ticks>& ticks, const TSaveConfXML& request);
Transfer_Result Transfer_Wireless(const wMBus_List& meters, const TSaveConfXML& request);

}  // namespace core::mbus
