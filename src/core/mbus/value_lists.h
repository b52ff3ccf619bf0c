#pragma once

#include <array>
#include <string_view>

namespace core::mbus {

// Fixed item lists of the M-Bus network editor. The item index is what M_Bus.xml stores, so
// the order of every list is part of the file format. These captions are not in the text table.

// `TVariabile::Type_Of_Data`.
inline constexpr std::array<std::string_view, 26> kTypeOfDataList = {
    "Energy (Wh)",
    "Energy (J)",
    "Volume (m³)",
    "Mass (Kg)",
    "On Time",
    "Operating Time",
    "Power (W)",
    "Power (J/h)",
    "Volume Flow (m³/h)",
    "Volume Flow Ext. (m³/min)",
    "Volume Flow Ext. (m³/s)",
    "Mass Flow (Kg/h)",
    "Flow Temperature (°C)",
    "Return Temperature (°C)",
    "Temperature Difference (K)",
    "External Temperature (°C)",
    "Pressure (bar)",
    "Averaging Duration ",
    "Actuality Duration",
    "Type of  Data in VIFE",
    "Time Point",
    "VIF is in ASCII",
    "Unit for H.C.A.",
    "Fabrication No",
    "(Enhanced) Identification",
    "Bus Address",
};

// Type index of a record whose quantity is named by its VIFE (extension tables).
inline constexpr int kTypeDataInVife = 19;
inline constexpr int kTypeTimePoint = 20;
inline constexpr int kTypeVifInAscii = 21;

// `TVariabile::Function_Field`: the editor's order, which differs from the bus coding
// (bus 1 = maximum, 2 = minimum).
inline constexpr std::array<std::string_view, 4> kFunctionFieldList = {
    "Instantaneous Value", "Minimun Value", "Maximum Value", "Value During Error State"};

// `TVariabile::Dimension` (data width in bits).
inline constexpr std::array<std::string_view, 8> kDimensionList = {
    "8", "16", "32", "64", "24", "48", "32 Real", "Variable Length"};

// `TNodo::Swap_Ident`.
inline constexpr std::array<std::string_view, 2> kSwapIdentList = {"None", "Type 1"};

// `TNodo::Var_List_Type`.
inline constexpr std::array<std::string_view, 2> kVarListTypeList = {"By Type", "By Position"};

// `TNodo::MBus_Type`.
inline constexpr std::array<std::string_view, 2> kMBusTypeList = {"wM-Bus", "M-Bus on wires"};

// `TVariabile::Post_Operation`: divide or multiply by a power of ten.
inline constexpr std::array<std::string_view, 13> kPostOperationList = {
    "None",  " : 10",  " : 100",  " : 1000",  " : 10000",  " : 100000",  " : 1000000",
    " * 10", " * 100", " * 1000", " * 10000", " * 100000", " * 1000000",
};

// `TVariabile::VIFE`, 152 items; index 0 means no VIFE selected.
extern const std::array<std::string_view, 152> kVifeList;

// The VIFE list caption of a stored index; 255 (and anything out of range) shows as index 0.
std::string_view Vife_Caption(int index);

}  // namespace core::mbus
