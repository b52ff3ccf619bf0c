#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The Modbus master editors: the TCP window (ModbusTCPM_SetAccess.xml) and the serial (RTU)
// window (ModbusM_SetAccess.xml). Both poll or write blocks of coils and registers and place
// them in the converter's 1500-byte input and output arrays.
namespace core::rules::modbus {

enum class Variant { Tcp, Serial };

inline constexpr std::string_view kTcpFile = "ModbusTCPM_SetAccess.xml";
inline constexpr std::string_view kSerialFile = "ModbusM_SetAccess.xml";
inline constexpr int kRows = 513;         // 512 rules per list
inline constexpr int kArrayBytes = 1500;  // NByte_IN, NByte_OUT

// Columns of the TCP grids; the serial grids lack Slave IP Address and Port, so their
// columns from Slave ID on are two lower (Read_Col/Write_Col give the right number).
inline constexpr int kRdN = 0;
inline constexpr int kRdEnable = 1;
inline constexpr int kRdIP = 2;
inline constexpr int kRdPort = 3;
inline constexpr int kRdSlaveID = 4;
inline constexpr int kRdType = 5;
inline constexpr int kRdAddress = 6;
inline constexpr int kRdNPoint = 7;
inline constexpr int kRdPollTime = 8;
inline constexpr int kRdMaxError = 9;
inline constexpr int kRdPosition = 10;
inline constexpr int kRdBit = 11;
inline constexpr int kRdSwap = 12;
inline constexpr int kRdSwapWord = 13;
inline constexpr int kRdTopic = 14;
inline constexpr int kRdMnemonic = 15;
inline constexpr int kWrN = 0;
inline constexpr int kWrEnable = 1;
inline constexpr int kWrIP = 2;
inline constexpr int kWrPort = 3;
inline constexpr int kWrSlaveID = 4;
inline constexpr int kWrType = 5;
inline constexpr int kWrAddress = 6;
inline constexpr int kWrNPoint = 7;
inline constexpr int kWrPollTime = 8;
inline constexpr int kWrOnChange = 9;
inline constexpr int kWrOnCMD = 10;
inline constexpr int kWrMaxError = 11;
inline constexpr int kWrPosition = 12;
inline constexpr int kWrBit = 13;
inline constexpr int kWrSwap = 14;
inline constexpr int kWrSwapWord = 15;
inline constexpr int kWrMnemonic = 16;

// The grid column of a TCP column number in the variant's grid (kNoColumn for the address
// columns of the serial grids).
int Col(Variant v, int tcp_column);

const GridSchema& Read_Schema(Variant v);
const GridSchema& Write_Schema(Variant v);
const RuleFileSchema& File_Schema(Variant v);
std::string_view File_Name(Variant v);

// The window's two rule lists and what its load step sets.
struct ModbusRules {
    explicit ModbusRules(Variant v);
    Variant variant;
    RuleTable read;
    RuleTable write;
    int NByte_IN = kArrayBytes;
    int NByte_OUT = kArrayBytes;

    // The load step before the file: Topic hidden, Position and Start Bit shown, every rule
    // row reset, the array sizes set and the Position items "0" .. size - 1.
    void Reset();
    // List_Publish_Topic: the items of the Topic column (empty in this build).
    const std::vector<std::string>& Topics() const { return topics_; }
    void Set_Topics(std::vector<std::string> topics);

private:
    std::vector<std::string> topics_;
};

// Loads the file into freshly reset grids.
RuleLoadReport Load_Rules(ModbusRules& set, const std::filesystem::path& file);
std::string Rules_Document(const ModbusRules& set);
std::string Save_Rules(const ModbusRules& set, const std::filesystem::path& file);

// The check behind OK: enabled rules of the read list (grid 0), then of the write list
// (grid 1).
std::optional<RuleFailure> Controllo_dati(const ModbusRules& set, const lang::TextTable& texts);

// A dotted quad split at its first three dots, each part a whole number 0..255.
bool Check_IP_Address(std::string_view text);

// Topic text to its index in the list, -1 when absent; and back, empty for an index outside
// the list.
int Get_Index_From_Topic(const std::vector<std::string>& topics, std::string_view topic);
std::string Get_Topic_From_Index(const std::vector<std::string>& topics, int index);

}  // namespace core::rules::modbus
