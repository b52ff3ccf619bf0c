#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generators/output.h"
#include "lang/text_table.h"

namespace core::generators {

// Build constants of the data sheet.
inline constexpr std::string_view kEdsVendorName = "Tolvex";
inline constexpr std::string_view kEdsFileName = "NMEA_Send_Frames_CANopen.eds";
inline constexpr std::string_view kEdsProductName = "NMEA_Send_Frames / CANopen - Converter";
// The product code the master compares with object 0x1018 sub-index 2, an Unsigned32: the model
// code M20 in the family's numbering of device identifiers (the PROFINET model M33 is 0x9333).
inline constexpr std::string_view kEdsProductNumber = "0x00009320";
inline constexpr std::string_view kEdsFilter = "Electronic Data Sheet (*.eds)|*.eds";

inline constexpr std::string_view kPdoFile = "PDO_CANopen.xml";
inline constexpr std::string_view kSdoServerFile = "SDO_Server_CANopen.xml";

// The data-object name tables hold this many PDOs of each direction.
inline constexpr std::size_t kEdsMaxPdos = 30;

// One receive or transmit PDO: its COB-ID and the number of bytes it maps.
struct EdsPdo {
    int cob_id = 0;
    int dimension = 8;
    bool operator==(const EdsPdo&) const = default;
};

// One sub-index of a manufacturer object published by the SDO server.
struct SDO_Sub_Type {
    std::uint8_t Sub = 0;
    std::uint8_t Quantity = 4;  // bytes: 1, 2, anything else means 4
    std::uint8_t Readonly = 1;
    std::string Mnemonic;
    bool operator==(const SDO_Sub_Type&) const = default;
};

// A manufacturer object and its sub-indexes, ascending.
struct SDO_Index {
    std::uint16_t Index = 0;
    std::vector<SDO_Sub_Type> Sub_Indexs;
    bool operator==(const SDO_Index&) const = default;
};

// An object of the SDO server file, as the rule gives it.
struct SdoObject {
    int index = 0;
    int sub_index = 0;
    int bytes = 4;
};

struct EdsInputs {
    std::vector<EdsPdo> receive;
    std::vector<EdsPdo> transmit;
    std::vector<SDO_Index> sdo;
};

// The index table: read objects then write objects, each added to the entry of its index (new
// indexes at the end, in order of first appearance), then each entry's sub-indexes sorted
// ascending, equal ones keeping their order.
std::vector<SDO_Index> Build_SDO_Index(const std::vector<SdoObject>& read,
                                       const std::vector<SdoObject>& write);

struct EdsRead {
    EdsInputs inputs;
    std::string error;  // not empty: the project files cannot be described; nothing is written
};

// Reads PDO_CANopen.xml and SDO_Server_CANopen.xml of a project. A missing file contributes
// nothing. A file that is not well-formed, a PDO file without one of its two lists, more than 30
// PDOs in a list, a Dimension outside 1..8, an SDO object whose Index or SubIndex is not a
// number, and SDO objects that one object dictionary cannot hold (the SDO server editor's rules:
// the same object twice, data at sub-index 0 of a record, sub-index 255) are refused rather than
// described partly, in the words of `texts`.
EdsRead Read_Eds_Inputs(const std::filesystem::path& project_dir, const lang::TextTable& texts);

// "MM-DD-YYYY" and the 12-hour clock "hh:mmAM" / "hh:mmPM" (hours 01 to 12).
std::string Eds_Date_Text(const Stamp& at);
std::string Eds_Time_Text(const Stamp& at);

// The lines of the data sheet, without line ends.
std::vector<std::string> Eds_Lines(const EdsInputs& inputs, const Stamp& at);
std::string Eds_Text(const EdsInputs& inputs, const Stamp& at);

// The EDS step over a project folder: the inputs are read, a name is chosen and used as it
// comes, and the text replaces the file atomically (asking first only when `ask.overwrite` is
// given).
GenResult Generate_Eds(const std::filesystem::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask, const Stamp& at);

}  // namespace core::generators
