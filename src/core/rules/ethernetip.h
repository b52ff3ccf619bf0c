#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "readers/eds_reader.h"
#include "readers/eds_target_config.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The EtherNet/IP scanner rules (EtherNetIP_Master_Rules.xml): one I/O connection per adapter,
// its data placed in the converter's input and output arrays, with the configuration data
// segment built from the adapter's EDS file.
namespace core::rules::ethernetip {

inline constexpr std::string_view kFile = "EtherNetIP_Master_Rules.xml";
inline constexpr int kAdapters = 10;
inline constexpr int kRows = kAdapters + 1;
// Input and output bytes all adapters share.
inline constexpr int kArrayBytes = 1438;
inline constexpr int kMaxDataSegmentBytes = 510;
inline constexpr int kElectronicKeyBytes = 8;

inline constexpr int kEnable = 1;
inline constexpr int kIPAddress = 2;
inline constexpr int kStartInput = 3;
inline constexpr int kNumInput = 4;
inline constexpr int kStartOutput = 5;
inline constexpr int kNumOutput = 6;
inline constexpr int kTimePoll = 7;
inline constexpr int kInstanceTO = 8;
inline constexpr int kConnPointTO = 9;
inline constexpr int kInstanceOT = 10;
inline constexpr int kConnPointOT = 11;
inline constexpr int kDimHeaderTO = 12;
inline constexpr int kDimHeaderOT = 13;
inline constexpr int kEnableKey = 14;
inline constexpr int kElectronicKey = 15;
inline constexpr int kEnableDataSegment = 16;
inline constexpr int kDataSegment = 17;
inline constexpr int kResetData = 18;
inline constexpr int kMnemonic = 19;

const GridSchema& Schema();
const RuleFileSchema& File_Schema();

// The window's rules with the target configuration of each row (entry n-1 for row n).
struct ScannerRules {
    ScannerRules();
    RuleTable table;
    std::array<std::optional<readers::TTargetConfig>, kAdapters> ArrTargetConf;
    int Num_Byte_In = kArrayBytes;
    int Num_Byte_Out = kArrayBytes;

    // The show step: rows reset with Enable "Y", no target configurations, both sizes 1438.
    void Reset();
    // The row operations: a row's target configuration moves with it. An insert is refused
    // (false) while the last row holds a rule, as the table's own is.
    void Delete_Row(int row);
    bool Insert_Row(int row);
    // The target configuration of a grid row, or nullptr.
    const readers::TTargetConfig* Target(int row) const;
    // Takes the values the data-segment editor confirmed and rewrites the Data Segment cell.
    void Set_Values(int row, const readers::TTargetConfig& edited);
};

RuleLoadReport Load_Rules(ScannerRules& set, const std::filesystem::path& file);
RuleLoadReport Load_Rules_Text(ScannerRules& set, std::string_view text);
std::string Rules_Document(const ScannerRules& set);
std::string Save_Rules(const ScannerRules& set, const std::filesystem::path& file);

// The check behind OK: the enabled rows in order, then the input and output totals.
std::optional<RuleFailure> Controllo_dati(const ScannerRules& set, const lang::TextTable& texts);

// A comma-separated byte list of a cell: each item, trimmed, 0..255 in decimal or "0x" hex.
struct ByteList {
    int count = 0;      // items
    bool valid = true;  // every item is a byte
};
ByteList Read_Byte_List(std::string_view text);

// Fills the first row whose IP Address and Instance T > O are both blank from a connection of
// the device, with the device's electronic key and the connection's target configuration
// decoded from the EDS file. Returns the row, or nothing when every row is taken.
std::optional<int> Import_Connection(ScannerRules& set, const readers::EdsDevice& device,
                                     const readers::TConnData& conn);

}  // namespace core::rules::ethernetip
