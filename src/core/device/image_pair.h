#pragma once

// The two banks of a device image are separate files that only work together. Compilation
// writes them one after the other, so a disk that fills up or a process killed in between
// could leave a new bank 1 beside an old bank 2, each valid on its own. A pair record written
// after both names the SHA-256 digest of each; an image whose banks do not match their record
// is never handed to the updater.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/device_image.h"

namespace core::device {

inline constexpr std::string_view kBank1File = "bank1.bin";
inline constexpr std::string_view kBank2File = "bank2.bin";
// In the format of sha256sum: one "DIGEST  NAME" line per bank.
inline constexpr std::string_view kPairRecordFile = "banks.sha256";

// The SHA-256 digest of `bytes` in lower-case hexadecimal.
std::string Sha256_Hex(std::span<const std::uint8_t> bytes);

// The pair record of `image`.
std::string Pair_Record_Text(const DeviceImage& image);

enum class Pair_State {
    Matched,     // both banks are there, of their sizes, and match their record
    Incomplete,  // a bank or the record is missing or unusable
    Mismatched,  // a bank differs from what the record names: the two were not written together
};

struct Pair_Check {
    Pair_State state = Pair_State::Incomplete;
    std::string reason;  // which file and why, when not matched
};

// Checks the banks and the record in the project's bin folder.
Pair_Check Check_Device_Image_Pair(const std::filesystem::path& project_path);

// For a file about to be sent to a device: when a pair record lies beside it and names it,
// the reason why `bytes` are not what the record names; nothing when they are or when no
// record speaks for the file.
std::optional<std::string> Pair_Record_Refusal(const std::filesystem::path& file,
                                               std::span<const std::uint8_t> bytes);

}  // namespace core::device
