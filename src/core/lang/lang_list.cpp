/*
 * Lists the language files of a folder and pages them six to a page for the language page.
 * Create_Lang_List gives the file names; Lang_Of_Slot and Update_Lang_Page turn a page and slot
 * into an index into that list and strip the extension. Find_Lang_File maps a shown name back to a
 * file with the same is_lang_file_name and language_name rules, so a listed language can be found
 * again. Pages count from 1.
 */
#include "lang/lang_list.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace core::lang {

namespace fs = std::filesystem;

namespace {

// Lower-cases byte by byte, for the case-blind sort and extension test.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The file name without its last four characters (the ".lng").
std::string language_name(const std::string& file_name) {
    // A name shorter than four characters gives an empty string.
    return file_name.size() >= 4 ? file_name.substr(0, file_name.size() - 4) : std::string();
}

// One rule for listing and for loading: the extension ".lng" in any case.
bool is_lang_file_name(const std::string& name) {
    return name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".lng";
}

}  // namespace

// The match is exact and case-sensitive; any other language gives an empty code.
std::string_view Toolkit_Locale(std::string_view language) {
    static constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
        {"Italiano", "it"},
        {"Deutsch", "de"},
    };
    for (const auto& [name, code] : kLocales) {
        if (name == language) {
            return code;
        }
    }
    return {};
}

std::optional<fs::path> Find_Lang_File(const fs::path& folder, const std::string& language) {
    std::error_code ec;
    const fs::path exact = folder / (language + ".lng");
    // The exact spelling is tried first; on a case-sensitive file system a name like "Deutsch.LNG"
    // is found only by the scan.
    if (fs::is_regular_file(exact, ec)) {
        return exact;
    }
    // The scan stops at the first error and returns the first match in directory order.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type_ec;
        if (is_lang_file_name(name) && language_name(name) == language &&
            it->is_regular_file(type_ec)) {
            return it->path();
        }
    }
    return std::nullopt;
}

std::vector<std::string> Create_Lang_List(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code st_ec;
        const auto status = it->status(st_ec);
        // status() follows links, so a link to a regular file is listed.
        if (st_ec || !fs::is_regular_file(status) || !is_lang_file_name(name)) {
            continue;
        }
        // Only the owner's write bit is checked.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
            continue;
        }
        names.push_back(name);
    }
    // std::sort is not stable, so names differing only in case come out in no fixed order.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

int Lang_Page_Count(std::size_t languages) {
    // e.g. 7 languages give (7 + 5) / 6 = 2 pages; none gives 0.
    return static_cast<int>((languages + 5) / 6);
}

LangPage Update_Lang_Page(const std::vector<std::string>& list, int page, const fs::path& folder) {
    LangPage p;
    p.page = page;
    p.page_count = Lang_Page_Count(list.size());
    p.prev_visible = page != 1;
    p.next_visible = page != p.page_count;
    for (int k = 1; k <= kLangSlots; ++k) {
        const auto language = Lang_Of_Slot(list, page, k);
        auto& slot = p.entries[static_cast<std::size_t>(k - 1)];
        // Slots past the end of the list keep their defaults and stay hidden.
        if (!language) {
            continue;
        }
        slot.visible = true;
        slot.name = *language;
        std::error_code ec;
        // The flag is "<name>.bmp", else the default flag, else an empty path.
        if (const fs::path flag = folder / (slot.name + ".bmp"); fs::is_regular_file(flag, ec)) {
            slot.flag = flag;
        } else if (const fs::path def = folder / "DefaultFlag.bmp"; fs::is_regular_file(def, ec)) {
            slot.flag = def;
        }
    }
    return p;
}

int Next_Lang_Page(std::size_t languages, int page, int step) {
    // e.g. 7 languages on page 2 with step +1: only 2 pages, so the page stays 2.
    if (step > 0 && Lang_Page_Count(languages) >= page + 1) {
        return page + 1;
    }
    if (step < 0 && page - 1 > 0) {
        return page - 1;
    }
    return page;
}

std::optional<std::string> Lang_Of_Slot(const std::vector<std::string>& list, int page, int k) {
    // e.g. page 2, slot 1 gives index 6; page 0 gives a negative index, which is rejected.
    const long index = 6L * (page - 1) + k - 1;
    if (k < 1 || k > kLangSlots || index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return std::nullopt;
    }
    return language_name(list[static_cast<std::size_t>(index)]);
}

}  // namespace core::lang
