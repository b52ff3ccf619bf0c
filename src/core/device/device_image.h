#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace core::device {

inline constexpr std::size_t kBank1Size = 2048;
inline constexpr std::size_t kBank2Size = 8192;
inline constexpr std::uint32_t kBank2LoadAddress = 0x80000;
inline constexpr std::uint32_t kUplinkTableAddress = kBank2LoadAddress + 0x400;
inline constexpr std::uint32_t kDownlinkTableAddress = kBank2LoadAddress + 0x1000;
inline constexpr int kMaxTableEntries = 256;

// The converter's memory image: the configuration record (bank 1) and the LoRaWAN record
// with its mapping tables (bank 2).
struct DeviceImage {
    std::array<std::uint8_t, kBank1Size> bank1{};
    std::array<std::uint8_t, kBank2Size> bank2{};
};

// Builds both records from their defaults and the project's ParGen.xml and
// LoRaWAN_SetAccess.xml; missing files leave the defaults and empty tables.
DeviceImage Compile_Device_Image(const std::filesystem::path& pargen_file,
                                 const std::filesystem::path& rules_file);

// The sum of bank-1 bytes 000..7FB as unsigned bytes.
std::uint32_t Bank1_Checksum(const std::array<std::uint8_t, kBank1Size>& bank1);

// Writes bin/bank1.bin and bin/bank2.bin of the project folder, creating bin when it is
// missing, then their pair record bin/banks.sha256 (image_pair.h). Both banks are written in
// full before either replaces its file, so a failure leaves the previous pair as it was.
// Empty string on success, otherwise the reason.
std::string Save_Device_Image(const DeviceImage& image, const std::filesystem::path& project_path);

}  // namespace core::device
