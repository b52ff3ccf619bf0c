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

// The repository's M-Bus test data folder. Given by the build: a compiler cache may shorten
// __FILE__ to a path relative to the build folder, which no longer holds from the test's own
// working folder.
inline std::filesystem::path Mbus_Data_Dir() {
    return MBUS_DATA_DIR;
}

}  // namespace test
