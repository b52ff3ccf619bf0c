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

// The repository's M-Bus test data folder. Named by the build: __FILE__ is relative when the
// compiler cache rewrites paths, and tests run from another folder than the build's.
inline std::filesystem::path Mbus_Data_Dir() {
    return MBUS_DATA_DIR;
}

}  // namespace test
