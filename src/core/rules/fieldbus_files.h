#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lang/text_table.h"

// The field-bus members' project files as a headless check sees them: each loaded as its
// window loads it (with whatever other project file the window reads) and checked as its OK
// checks.
namespace core::rules {

struct FileCheckFailure {
    std::string message;  // as the window shows it
    std::string where;    // the grid (or list) of the failing rule
};

struct FileCheck {
    std::string_view file;
    std::optional<FileCheckFailure> (*run)(const std::filesystem::path& project_dir,
                                           const lang::TextTable& texts);
};

// In the order the windows are created.
std::span<const FileCheck> Fieldbus_File_Checks();

}  // namespace core::rules
