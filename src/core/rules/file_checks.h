#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lang/text_table.h"

namespace core::rules {

// The first failure of a project file's check, as the headless check prints it.
struct FileFailure {
    std::string message;  // exactly as the window shows it
    std::string where;    // the list (section) or field it concerns
};

// One rule-editor file: loaded as its window loads it (from the project folder, which gives
// it the other files it reads) and checked as its OK button checks.
struct RuleFileCheck {
    std::string_view file;
    std::optional<FileFailure> (*run)(const std::filesystem::path& project_dir,
                                      const lang::TextTable& texts);
};

// Every rule editor with a check; a new member adds its file here.
std::span<const RuleFileCheck> Rule_File_Checks();

}  // namespace core::rules
