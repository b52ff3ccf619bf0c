#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core::lang {

inline constexpr int kLangSlots = 6;

// The language files ("*.lng", extension in any case) of the folder, sorted without regard
// to case. Read-only files and anything that is not a regular file are left out.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& folder);

// (number of languages + 5) div 6.
int Lang_Page_Count(std::size_t languages);

// What the language page shows on page p (from 1).
struct LangPage {
    struct Slot {
        bool visible = false;
        std::string name;            // file name without its last four characters
        std::filesystem::path flag;  // empty: no image, hide it
    };
    int page = 1;
    int page_count = 0;
    bool prev_visible = false;
    bool next_visible = false;
    std::array<Slot, kLangSlots> entries;
};

LangPage Update_Lang_Page(const std::vector<std::string>& list, int page,
                          const std::filesystem::path& folder);

// Page after Next (+1) or Previous (-1), staying in range.
int Next_Lang_Page(std::size_t languages, int page, int step);

// The language of slot k (1 to 6) on page p, or nothing for an empty slot.
std::optional<std::string> Lang_Of_Slot(const std::vector<std::string>& list, int page, int k);

}  // namespace core::lang
