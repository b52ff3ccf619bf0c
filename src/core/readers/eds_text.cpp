/*
 * Line splitting, field splitting, integer reading and whole-file reading used by both EDS
 * readers. Eds_Lines returns views into the caller's text, so that text must outlive the lines;
 * the splitters copy into new strings.
 */
#include "readers/eds_text.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "common/number.h"

namespace core::readers {

std::vector<std::string_view> Eds_Lines(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The <= lets a text ending in a line break give a last empty line: "a\n" gives "a" and "". An
    // empty text gives one empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = Trim(text.substr(start, stop - start));
        if (const auto dollar = line.find('$'); dollar != std::string_view::npos) {
            line = Trim(line.substr(0, dollar));
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
        // A CR directly followed by LF counts as one break, so CR LF adds no empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::vector<std::string> Split_Conn_Fields(std::string_view text) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : text) {
        // The quote toggles before the test, so it is kept in the field like any other character.
        if (c == '"') {
            quoted = !quoted;
        }
        if (!quoted && (c == ',' || c == ';')) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // A terminator at the end adds no empty field: "a,b;" gives two fields, while "a,,b" gives an
    // empty middle one.
    if (!field.empty()) {
        fields.push_back(std::move(field));
    }
    return fields;
}

namespace {

std::string unquote(std::string_view field) {
    field = Trim(field);
    // Outer quotes are removed as a pair, then any quotes left inside are dropped: "A""B" with its
    // outer quotes becomes AB.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field = field.substr(1, field.size() - 2);
    }
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        if (c != '"') {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> Split_Unquoted(std::string_view text) {
    std::vector<std::string> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ',' && !quoted) {
            fields.push_back(unquote(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last field is always added, so an empty text gives one empty field.
    fields.push_back(unquote(text.substr(start)));
    return fields;
}

std::int64_t Eds_Int(std::string_view text, std::int64_t fallback) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The "0x" prefix needs at least one digit after it, so "0x" alone stays decimal and fails at
    // the 'x'. The sign goes before the prefix: "-0x10" is -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return fallback;
    }
    std::uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
    if (ec != std::errc{} || ptr != end) {
        return fallback;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Decimal allows a magnitude of 2^63 only when negative, so "-9223372036854775808" is read and
    // "9223372036854775808" is not. Hexadecimal has no such limit, so "0xFFFFFFFFFFFFFFFF" reads
    // as -1.
    if (base == 10 && magnitude > kMax + (negative ? 1U : 0U)) {
        return fallback;
    }
    // Unsigned arithmetic keeps the wrap-around of full 64-bit hexadecimal values defined.
    const std::uint64_t bits = negative ? 0U - magnitude : magnitude;
    return static_cast<std::int64_t>(bits);
}

std::int32_t Eds_Int32(std::string_view text, std::int32_t fallback) {
    // The 64-bit minimum lies outside the 32-bit range, so any text Eds_Int rejects also ends in
    // `fallback`. "0xFFFFFFFF" (4294967295) ends there too.
    const std::int64_t value = Eds_Int(text, std::numeric_limits<std::int64_t>::min());
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return fallback;
    }
    return static_cast<std::int32_t>(value);
}

bool Is_Eds_Int(std::string_view text) {
    // A rejected text returns each fallback unchanged, 0 and then 1. An accepted value cannot
    // equal both, so "0" passes through the second test.
    return Eds_Int(text, 0) != 0 || Eds_Int(text, 1) != 1;
}

std::string Read_Text_File(const std::filesystem::path& file, std::string& bytes) {
    // Cleared first, so every failure leaves bytes empty.
    bytes.clear();
    std::error_code ec;
    // The error_code keeps exists and is_regular_file from throwing, and an error reads as false.
    if (!std::filesystem::exists(file, ec)) {
        return "file not found";
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        return "not a regular file";
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot open the file";
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        bytes.clear();
        return "cannot read the file";
    }
    return {};
}

}  // namespace core::readers
