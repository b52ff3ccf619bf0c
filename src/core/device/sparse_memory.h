#pragma once

// A device's memory as the simulator holds it: only the bytes that were written, kept as
// disjoint, non-adjacent regions, with a line-per-region text form for dumps and state files.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core::device {

class Sparse_Memory {
public:
    // Stores `bytes` from `address`; bytes beyond the 32-bit address space are dropped.
    void Write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // Forgets `count` bytes from `address`.
    void Erase(std::uint32_t address, std::uint64_t count);
    // `count` bytes from `address`; bytes never written read as `fill`.
    std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t count,
                                   std::uint8_t fill = 0xFF) const;
    // Whether every byte of the range was written.
    bool Holds(std::uint32_t address, std::size_t count) const;
    // Whether any byte of the range was written.
    bool Touches(std::uint32_t address, std::size_t count) const;

    // Start address -> bytes, in address order.
    const std::map<std::uint32_t, std::vector<std::uint8_t>>& Regions() const { return regions_; }

    bool operator==(const Sparse_Memory&) const = default;

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> regions_;
};

// One line per region: "0xADDRESS LENGTH HEXBYTES", after a comment line.
std::string Memory_To_Text(const Sparse_Memory& memory);

// The memory written by Memory_To_Text. Blank lines and lines starting with "#" are skipped.
// Nothing, with the reason in `error`, when a line is malformed.
std::optional<Sparse_Memory> Memory_From_Text(std::string_view text, std::string* error = nullptr);

}  // namespace core::device
