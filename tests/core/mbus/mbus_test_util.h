#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "common/hex.h"

namespace test {

// Bytes of hexadecimal text with any blanks between them (empty for anything else).
inline std::vector<std::uint8_t> Hex(std::string_view text) {
    return core::Parse_Hex(text).value_or(std::vector<std::uint8_t>{});
}

// The repository's M-Bus test data folder.
inline std::filesystem::path Mbus_Data_Dir() {
    return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "data" / "mbus";
}

}  // namespace test
