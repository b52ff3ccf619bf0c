#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The BACnet server (slave) objects: "BACnet in Read" objects show bytes of the input array,
// "BACnet in Write" objects are written by clients into the output array. The EDE export
// reads the file.
namespace core::rules::bacnet_slave {

inline constexpr std::string_view kSlaveFile = "BACnet_Slave_SetAccess.xml";
inline constexpr int kRows = 2001;           // 2000 objects per list
inline constexpr int kRowsDescLimit = 1001;  // 1000 with the description limit on
inline constexpr int kArrayBytes = 1500;     // NByte_IN, NByte_OUT

inline constexpr int kDataType = 1;
inline constexpr int kEngUnit = 2;
inline constexpr int kPosition = 3;
inline constexpr int kBit = 4;
inline constexpr int kLength = 5;
inline constexpr int kSwap = 6;
inline constexpr int kMnemonic = 7;

const GridSchema& Read_Schema();
const GridSchema& Write_Schema();
const RuleFileSchema& File_Schema();

struct BACnetSlaveRules {
    BACnetSlaveRules();
    RuleTable read;
    RuleTable write;
    bool Desc_Lenght = false;
    int NByte_IN = kArrayBytes;
    int NByte_OUT = kArrayBytes;

    // The load step before the file: rows reset, array sizes, Position items, and the grid
    // length from the description limit.
    void Reset(bool desc_lenght);
    // The most objects both lists may hold together.
    int Max_Objects() const { return Desc_Lenght ? 1000 : 2000; }
};

// BACnet_Desc_Chars_Limit of the parameter file is "1".
bool Read_Desc_Limit(const std::filesystem::path& project_dir);

RuleLoadReport Load_Rules(BACnetSlaveRules& set, const std::filesystem::path& file);
std::string Rules_Document(const BACnetSlaveRules& set);
std::string Save_Rules(const BACnetSlaveRules& set, const std::filesystem::path& file);

std::optional<RuleFailure> Controllo_dati(const BACnetSlaveRules& set,
                                          const lang::TextTable& texts);

// The BACnet object name of an object: the first 16 characters of its Mnemonic, or 32 with the
// description limit on (the EDE export writes the same), cut between UTF-8 characters.
std::size_t Object_Name_Length(bool desc_lenght);
std::string Object_Name(std::string_view mnemonic, std::size_t length);

// An object of either list (0 read, 1 write) by its row (from 1) and Mnemonic.
struct SlaveObject {
    int list = 0;
    int row = 0;
    std::string mnemonic;
};
// Two objects of one device whose names are alike once cut to `length` characters: BACnet
// forbids it. The failure, at the later row with the row prefix, names both rows. Empty names
// are left to whoever needs them.
std::optional<RuleFailure> Check_Object_Names(const std::vector<SlaveObject>& objects,
                                              std::size_t length, const lang::TextTable& texts);

// The Length a type chosen in the write grid brings (empty: none).
std::string_view Write_Type_Length(std::string_view type);

}  // namespace core::rules::bacnet_slave
