#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

struct Input_File {
    // Why there are no bytes, for a caller that tells these apart.
    enum class Status { Read, Missing, NotRegular, Unreadable, TooLarge };
    std::vector<std::uint8_t> bytes;
    std::string error;  // why there are no bytes; empty when the file was read
    Status status = Status::Read;
    int system_error = 0;  // errno of a Missing or Unreadable file
};

// Reads a regular file of at most `limit` bytes. Anything else (a folder, a FIFO, a device, a
// socket) and a larger file are refused from their file status, before a byte is read, and
// nothing is ever waited for: opening a FIFO without a writer would otherwise block.
Input_File Read_Input_File(const std::filesystem::path& file, std::uint64_t limit);

}  // namespace core
