#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// EtherNet/IP EDS files: the device identity and the I/O connections a scanner can open.
namespace core::readers {

// Bytes of a decoded connection path that are kept; a longer path refuses its connection.
inline constexpr std::size_t kEdsPathSize = 1001;

// One usable connection entry of the [Connection Manager] section.
struct TConnData {
    std::int32_t ConnIndex = 0;  // 1-based position in the list
    std::string ConnName;        // quotation marks kept
    std::string HelpStr;         // quotation marks kept
    std::uint8_t DimHeaderTO = 0;
    std::uint8_t DimHeaderOT = 4;
    std::uint8_t NumClass = 4;
    std::uint32_t InstanceTO = 30;
    std::uint32_t ConnPointTO = 0;
    std::uint32_t InstanceOT = 30;
    std::uint32_t ConnPointOT = 0;
    std::string TargetConfSize;
    std::string TargetConfFormat;  // names the configuration assembly, when any

    bool operator==(const TConnData&) const = default;
};

// What the connection selection window shows of an EDS file.
struct EdsDevice {
    std::string EDS_FileName;
    std::vector<TConnData> List_Conn;
    std::uint16_t VendCode = 0;
    std::uint16_t ProdType = 0;
    std::uint16_t ProdCode = 0;
    std::uint8_t MajRev = 0;
    std::uint8_t MinRev = 0;
};

// Reads the identity and the usable connections of an EDS text.
EdsDevice Read_EDS_Text(std::string_view text);

// Reads an EDS file into `device` (EDS_FileName is set to `file`). Returns an empty string, or
// the reason the file cannot be read; the device then has no connections and a zero identity.
std::string Read_EDS_File(const std::filesystem::path& file, EdsDevice& device);

// Decodes the text of one connection entry (what follows "ConnectionN =", lines joined).
// Nothing when the entry has too few fields or its path cannot be decoded.
std::optional<TConnData> Decode_Connection(std::string_view entry);

// Decodes a path field ("20 04 24 64 2C 65 2C 66", quotes allowed) into the instance and
// connection-point fields of `conn`. False when the path gives no usable connection.
bool Decode_Conn_Path(std::string_view path_field, TConnData& conn);

// The electronic key of the identity as "0xVV, 0xVV, ..." (8 bytes); empty when the five
// identity values are all 0.
std::string Electronic_Key_Text(const EdsDevice& device);

// Real-time transfer formats as the selection grid shows them.
std::string Dim_Header_OT_Text(std::uint8_t format);
std::string Dim_Header_TO_Text(std::uint8_t format);

// The cells of a connection's row in the selection grid, in column order (texts 4206-4214).
std::array<std::string, 9> Conn_Row_Texts(const TConnData& conn);

}  // namespace core::readers
