#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Text handling shared by the EDS connection reader and the target-configuration decoder.
namespace core::readers {

// The lines of an EDS text, each trimmed, cut at its first "$" (comment) and trimmed again.
// Empty lines are kept so that line positions stay meaningful; a UTF-8 byte-order mark is
// dropped. Lines may end in LF, CR LF or CR.
std::vector<std::string_view> Eds_Lines(std::string_view text);

// Splits at every "," and ";" outside double quotes; quotation marks stay in the fields, a last
// field without terminator is kept when not empty. Fields are not trimmed.
std::vector<std::string> Split_Conn_Fields(std::string_view text);

// Splits at every "," outside double quotes (n commas give n + 1 fields); each field is
// trimmed and loses its quotation marks.
std::vector<std::string> Split_Unquoted(std::string_view text);

// Reads an EDS integer: optional sign, then decimal digits or "0x" and hexadecimal digits (a
// hexadecimal value may use all 64 bits). Blanks at either end are ignored. Anything else, or
// a decimal value outside the 64-bit range, gives `fallback`.
std::int64_t Eds_Int(std::string_view text, std::int64_t fallback);

// As Eds_Int, limited to the 32-bit range (`fallback` outside it).
std::int32_t Eds_Int32(std::string_view text, std::int32_t fallback);

// True when `text` is a number Eds_Int accepts.
bool Is_Eds_Int(std::string_view text);

// Reads a whole file. Returns an empty string, or the reason it cannot be read.
std::string Read_Text_File(const std::filesystem::path& file, std::string& bytes);

}  // namespace core::readers
