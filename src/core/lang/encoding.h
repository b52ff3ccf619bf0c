#pragma once

#include <string>
#include <string_view>

namespace core::lang {

// Decodes the bytes of a text file to UTF-8: a byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE (the mark itself is dropped); without one the bytes are Windows-1252. Invalid
// sequences become U+FFFD.
std::string Decode_Text_File(std::string_view bytes);

// Windows-1252 to UTF-8.
std::string Cp1252_To_Utf8(std::string_view bytes);

}  // namespace core::lang
