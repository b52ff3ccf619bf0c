#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::lang {

inline constexpr int kLangSlots = 6;

// The language files ("*.lng", extension in any case) of the folder, sorted without regard
// to case. Read-only files and anything that is not a regular file are left out.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& folder);

// The file of a language as the list shows it: "<language>.lng" with the extension in any
// case, the exact ".lng" first. Nothing when the folder holds no such regular file.
std::optional<std::filesystem::path> Find_Lang_File(const std::filesystem::path& folder,
                                                    const std::string& language);

// The locale code of the toolkit's own translations for a language of this program ("it"
// for "Italiano", "de" for "Deutsch"); empty where the toolkit's English texts serve.
std::string_view Toolkit_Locale(std::string_view language);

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
