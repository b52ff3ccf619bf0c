#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// Replaces `target` with `bytes` atomically: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the target. A failure at
// any point leaves the previous file untouched and removes the temporary file.
// Returns an empty string on success, otherwise a short reason.
std::string Write_File_Atomic(const std::filesystem::path& target, std::string_view bytes);

}  // namespace core
