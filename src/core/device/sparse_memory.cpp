/*
 * Keeps a simulated device's written bytes as a map from start address to byte vector, whose
 * regions never overlap or touch. Write merges a new range with every region it overlaps or
 * borders, Erase cuts ranges out by splitting regions, and Read, Holds and Touches find the region
 * at or before an address with upper_bound, then step forward. The text form has one line per
 * region, and the parser rebuilds memory through Write.
 */
#include "device/sparse_memory.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "common/number.h"

namespace core::device {

namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// Exclusive end in 64 bits: 16 bytes at 0xFFFFFFF0 end at 0x100000000 instead of wrapping to 0.
std::uint64_t End_Of(const std::pair<const std::uint32_t, std::vector<std::uint8_t>>& region) {
    return std::uint64_t{region.first} + region.second.size();
}

int Hex_Digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view Next_Token(std::string_view& line) {
    line = Trim(line);
    const auto end = std::min(line.find(' '), line.size());
    const auto token = line.substr(0, end);
    line.remove_prefix(end);
    return token;
}

template <typename T>
bool Parse_Number(std::string_view text, int base, T& value) {
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

}  // namespace

void Sparse_Memory::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    const std::uint64_t start = address;
    // Bytes past the address space are dropped: 4 bytes written at 0xFFFFFFFE keep 2. Only an
    // empty span gives end == start.
    const std::uint64_t end = std::min<std::uint64_t>(start + bytes.size(), kAddressSpace);
    if (end == start) {
        return;
    }
    // Every region that overlaps or touches [start, end) merges into one.
    auto first = regions_.upper_bound(address);
    // upper_bound finds the first region starting after `address`; the region before it joins the
    // merge if it reaches `start`, even when it ends exactly there.
    if (first != regions_.begin() && End_Of(*std::prev(first)) >= start) {
        --first;
    }
    auto last = first;
    std::uint64_t merged_start = start;
    std::uint64_t merged_end = end;
    // Takes every following region starting no later than `end`, so one beginning exactly at `end`
    // merges too. Example: regions [0x10,0x14) and [0x18,0x1C) with 4 bytes written at 0x14 become
    // one 12-byte region at 0x10.
    while (last != regions_.end() && last->first <= end) {
        merged_start = std::min<std::uint64_t>(merged_start, last->first);
        merged_end = std::max(merged_end, End_Of(*last));
        ++last;
    }
    std::vector<std::uint8_t> merged(merged_end - merged_start);
    for (auto it = first; it != last; ++it) {
        std::copy(it->second.begin(), it->second.end(),
                  merged.begin() + static_cast<std::ptrdiff_t>(it->first - merged_start));
    }
    // Copied after the old regions, so the new bytes win where they overlap.
    std::copy_n(bytes.begin(), end - start,
                merged.begin() + static_cast<std::ptrdiff_t>(start - merged_start));
    regions_.erase(first, last);
    regions_.emplace(static_cast<std::uint32_t>(merged_start), std::move(merged));
}

void Sparse_Memory::Erase(std::uint32_t address, std::uint64_t count) {
    const std::uint64_t start = address;
    const std::uint64_t end = std::min(start + count, kAddressSpace);
    auto it = regions_.upper_bound(address);
    if (it != regions_.begin()) {
        --it;
    }
    while (it != regions_.end() && it->first < end) {
        const std::uint64_t r_start = it->first;
        const std::uint64_t r_end = End_Of(*it);
        if (r_end <= start) {
            ++it;
            continue;
        }
        // The bytes are moved out and the key erased before head and tail are inserted, so the
        // head can reuse the old start as its key.
        auto bytes = std::move(it->second);
        it = regions_.erase(it);
        if (r_start < start) {
            regions_.emplace(
                static_cast<std::uint32_t>(r_start),
                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + (start - r_start)));
        }
        // The tail starts at `end`, before the region `it` now points to, so the loop does not
        // visit it again.
        if (r_end > end) {
            regions_.emplace(
                static_cast<std::uint32_t>(end),
                std::vector<std::uint8_t>(bytes.begin() + (end - r_start), bytes.end()));
        }
    }
}

std::vector<std::uint8_t> Sparse_Memory::Read(std::uint32_t address, std::size_t count,
                                              std::uint8_t fill) const {
    // Unwritten bytes stay `fill`; a region before `address` that ends earlier gives an empty
    // from-to range and copies nothing.
    std::vector<std::uint8_t> out(count, fill);
    const std::uint64_t start = address;
    const std::uint64_t end = start + count;
    auto it = regions_.upper_bound(address);
    if (it != regions_.begin()) {
        --it;
    }
    for (; it != regions_.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max<std::uint64_t>(start, it->first);
        const std::uint64_t to = std::min(end, End_Of(*it));
        for (std::uint64_t a = from; a < to; ++a) {
            out[a - start] = it->second[a - it->first];
        }
    }
    return out;
}

bool Sparse_Memory::Holds(std::uint32_t address, std::size_t count) const {
    if (count == 0) {
        return true;
    }
    auto it = regions_.upper_bound(address);
    if (it == regions_.begin()) {
        return false;
    }
    --it;
    // Only the region at or before `address` is checked: since regions never touch, a fully
    // written range always lies inside a single region.
    return End_Of(*it) >= std::uint64_t{address} + count;
}

bool Sparse_Memory::Touches(std::uint32_t address, std::size_t count) const {
    const std::uint64_t end = std::uint64_t{address} + count;
    auto it = regions_.upper_bound(address);
    if (it != regions_.begin() && End_Of(*std::prev(it)) > address) {
        return count > 0;
    }
    // Otherwise only the next region can reach in. Example: with region [0x20,0x30), 8 bytes from
    // 0x18 end at 0x20, which is not past 0x20, so false.
    return it != regions_.end() && it->first < end;
}

std::string Memory_To_Text(const Sparse_Memory& memory) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "# memory regions: 0xADDRESS LENGTH HEXBYTES\n";
    for (const auto& [address, bytes] : memory.Regions()) {
        char head[16];
        const auto [ptr, ec] = std::to_chars(head, head + sizeof head, address, 16);
        out += "0x";
        // Pads to eight lower-case hex digits: 0x1F00 is written as 0x00001f00.
        out.append(8 - static_cast<std::size_t>(ptr - head), '0');
        out.append(head, ptr);
        out += ' ';
        out += std::to_string(bytes.size());
        out += ' ';
        for (const auto b : bytes) {
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        }
        out += '\n';
    }
    return out;
}

std::optional<Sparse_Memory> Memory_From_Text(std::string_view text, std::string* error) {
    Sparse_Memory memory;
    int line_no = 0;
    const auto fail = [&](std::string_view why) -> std::optional<Sparse_Memory> {
        if (error != nullptr) {
            *error = "line " + std::to_string(line_no) + ": " + std::string(why);
        }
        return std::nullopt;
    };
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so errors name the line's position
        // in the text.
        ++line_no;
        const auto eol = std::min(text.find('\n'), text.size());
        auto line = Trim(text.substr(0, eol));
        text.remove_prefix(std::min(eol + 1, text.size()));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto address_text = Next_Token(line);
        const auto length_text = Next_Token(line);
        const auto hex = Next_Token(line);
        if (!Trim(line).empty()) {
            return fail("more than three fields");
        }
        std::uint32_t address = 0;
        std::uint32_t length = 0;
        // The address needs a lower-case "0x" prefix followed by hex digits that fit 32 bits.
        if (!address_text.starts_with("0x") || !Parse_Number(address_text.substr(2), 16, address)) {
            return fail("bad address");
        }
        // A zero length, or one reaching past the address space, is refused, so Write never drops
        // bytes of a parsed line.
        if (!Parse_Number(length_text, 10, length) || length == 0 ||
            std::uint64_t{address} + length > kAddressSpace) {
            return fail("bad length");
        }
        if (hex.size() != std::size_t{length} * 2) {
            return fail("byte count does not match the length");
        }
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const int hi = Hex_Digit(hex[2 * i]);
            const int lo = Hex_Digit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                return fail("bad hex digit");
            }
            bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        memory.Write(address, bytes);
    }
    return memory;
}

}  // namespace core::device
