#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "readers/ede_reader.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The BACnet master (client) access editor: read rules fill the input array from properties
// of objects in BACnet devices, write rules send bytes of the output array to objects. The
// rules live in BACnet_Master_Access.xml; an EDE file of a device fills them in bulk.
namespace core::rules::bacnet {

inline constexpr std::string_view kMasterFile = "BACnet_Master_Access.xml";
inline constexpr int kRows = 513;  // 512 rules per list

// The BACnet variant of the communication parameters (BACnet_Master_Type).
inline constexpr int kBACnetIP = 0;
inline constexpr int kBACnetMSTP = 1;

// Read grid columns.
inline constexpr int kRdEnable = 1;
inline constexpr int kRdKey = 2;
inline constexpr int kRdObjectType = 3;
inline constexpr int kRdInstance = 4;
inline constexpr int kRdProperty = 5;
inline constexpr int kRdNByte = 6;
inline constexpr int kRdEnDest = 7;
inline constexpr int kRdDNet = 8;
inline constexpr int kRdDLen = 9;
inline constexpr int kRdDAdd = 10;
inline constexpr int kRdPollTime = 11;
inline constexpr int kRdMaxErr = 12;
inline constexpr int kRdPosition = 13;
inline constexpr int kRdStartBit = 14;
inline constexpr int kRdSwap = 15;
inline constexpr int kRdConvertion = 16;
inline constexpr int kRdMnemonic = 17;
// Write grid columns.
inline constexpr int kWrEnable = 1;
inline constexpr int kWrKey = 2;
inline constexpr int kWrObjectType = 3;
inline constexpr int kWrDataType = 4;
inline constexpr int kWrInstance = 5;
inline constexpr int kWrProperty = 6;
inline constexpr int kWrPriority = 7;
inline constexpr int kWrNByte = 8;
inline constexpr int kWrEnDest = 9;
inline constexpr int kWrDNet = 10;
inline constexpr int kWrDLen = 11;
inline constexpr int kWrDAdd = 12;
inline constexpr int kWrChange = 13;
inline constexpr int kWrTimer = 14;
inline constexpr int kWrPollTime = 15;
inline constexpr int kWrMaxErr = 16;
inline constexpr int kWrPosition = 17;
inline constexpr int kWrStartBit = 18;
inline constexpr int kWrSwap = 19;
inline constexpr int kWrConvertion = 20;
inline constexpr int kWrMnemonic = 21;

const GridSchema& Read_Schema();
const GridSchema& Write_Schema();
const RuleFileSchema& File_Schema();

// The window's two rule lists and the variant its load step read.
struct BACnetAccessRules {
    BACnetAccessRules();
    RuleTable read;
    RuleTable write;
    int App_BACnet_Type = kBACnetIP;

    // The load step before the file: every rule row reset, Swap and Convertion hidden, the
    // key column set by the variant (column 2 for BACnet/IP and MS/TP with its header, else
    // hidden with Object Type as key), Position items "0" .. "1439".
    void Reset(int bacnet_type);
    // Header text number of column 2 for the variant (kNoText when hidden).
    int Key_Header(bool read_grid) const;
};

// BACnet_Master_Type of the parameter file; nullopt when the file or the element is missing
// (the window then warns and takes BACnet/IP). Not a number reads as 0.
std::optional<int> Read_BACnet_Type(const std::filesystem::path& project_dir);

RuleLoadReport Load_Rules(BACnetAccessRules& set, const std::filesystem::path& file);
std::string Rules_Document(const BACnetAccessRules& set);
std::string Save_Rules(const BACnetAccessRules& set, const std::filesystem::path& file);

// The check behind OK: enabled read rules, then enabled write rules.
std::optional<RuleFailure> Controllo_dati(const BACnetAccessRules& set,
                                          const lang::TextTable& texts);

// Object-type code of a cell text (1 .. 15, or the number 128 .. 1023 of a proprietary
// type); -1 when the text is not an object type.
int Object_Type_Code(std::string_view text);
// Whether a property text is valid for the object-type code in read (or write) rules.
bool Valid_Property(std::string_view property, int object_code, bool write_rule);
// The bytes a read property occupies for the object type, -1 when not fixed.
int Property_Bytes(std::string_view property, int object_code);
// The NByte a read rule's Object Type and Property occupy; -1 when they fix none (a pair the
// check refuses, a proprietary property, a Present Value the byte table leaves open).
int Expected_NByte(std::string_view object_type, std::string_view property);
// The hint of a read rule's NByte cell: text 1134 and the expected NByte, or empty.
inline constexpr int kTextExpectedNByte = 1134;
std::string NByte_Hint(const RuleTable& read, int row, const lang::TextTable& texts);
// NByte maximum of a data type.
int Data_Type_Max_Bytes(std::string_view data_type);

// EDE import: appends the chosen variables to the grids after their last used rows. Rows
// start at the first row with a blank column 2, positions after the largest Position +
// NByte of the rows above. Returns how many rules were added to each grid; when a grid has
// too few blank rows nothing is changed and `overflow` is set.
struct ImportResult {
    int read_added = 0;
    int write_added = 0;
    bool overflow = false;
};
ImportResult Import_EDE(BACnetAccessRules& set, const std::vector<readers::TBACnet_Var>& vars,
                        std::string_view device_key);

// The device key the import window's OK accepts for the variant.
bool Valid_Device_Key(int bacnet_type, std::string_view key);

}  // namespace core::rules::bacnet
