#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lang/builtin_texts.h"

namespace core::lang {

// The numbered text table: every caption, hint, list item and message the program shows.
// Texts are UTF-8 and may hold the toolkit's accelerator escape "&&".
class TextTable {
public:
    // Empty until Fill_Builtin or Build_Text_Table fills it.
    TextTable() = default;

    std::size_t size() const { return texts_.size(); }
    // Entry n; an out-of-range number gives an empty text rather than undefined behaviour.
    const std::string& operator[](int n) const;
    void Set(int n, std::string text);

    void Clear() { texts_.clear(); }
    // Clears the table and appends the 6400 built-in texts in number order.
    void Fill_Builtin();

    bool operator==(const TextTable&) const = default;

private:
    std::vector<std::string> texts_;
};

// The built-in table, filled on first use and shared: for checks and loaders that word their
// messages in English without a language of their own (the fuzz targets, the tests).
const TextTable& Builtin_Table();

// Applies the lines of one language file (its raw bytes) to the table.
void Load_Lang_Text(TextTable& table, std::string_view file_bytes);

// Applies one language file; a file that cannot be read changes nothing.
void Load_Lang_File(TextTable& table, const std::filesystem::path& file);

// Rebuilds the table: the built-in English, then LANGUAGE/<language>.lng when it exists.
// Otherwise `language` becomes "English" and LANGUAGE/English.lng is applied when present.
void Build_Text_Table(TextTable& table, const std::filesystem::path& language_folder,
                      std::string& language);

// The whole built-in table in language-file syntax (UTF-8 with a byte-order mark): one
// "STR n = text" line per entry that is not a single blank; texts with blanks at either end
// are written between pilcrows. Loading it back reproduces the built-in table.
std::string Lang_Template();

}  // namespace core::lang
