#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Hexadecimal digits with any blanks or line ends between them; nothing for any other
// character or an odd number of digits.
std::optional<std::vector<std::uint8_t>> Parse_Hex(std::string_view text);

// Upper-case hexadecimal digits, a blank between bytes.
std::string To_Hex(std::span<const std::uint8_t> bytes);

}  // namespace core
