/*
 * Builds the table of interface texts: the built-in English first, then a language file laid over
 * it line by line. Load_Lang_Text decodes the bytes and splits them into lines, and apply_line
 * parses each "STR n = text" and sets only numbers in range with non-empty text, so entries the
 * file lacks keep their built-in text. Build_Text_Table picks the file and rewrites `language` to
 * "English" when it falls back. Lang_Template writes the built-in texts in the form apply_line
 * reads.
 */
#include "lang/text_table.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/number.h"
#include "common/paths.h"
#include "lang/encoding.h"
#include "lang/lang_list.h"

namespace core::lang {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6, UTF-8
constexpr std::string_view kComment = "/#/";

// Length of the UTF-8 character that ends at `end` (exclusive).
std::size_t last_char_len(std::string_view s, std::size_t end) {
    // Steps back over continuation bytes; e.g. an ASCII blank gives 1, the two-byte pilcrow gives
    // 2.
    std::size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) {
            break;
        }
    }
    return end - start;
}

void apply_line(TextTable& table, std::string_view line) {
    line = Trim(line);
    // Leading blanks are trimmed first; "STR" must be upper case.
    if (!line.starts_with("STR")) {
        return;
    }
    // The first "=" splits the line, so the text itself may contain "=".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    // The number runs from the fourth character to the one before the character that
    // precedes "=" (the blank of "STR n = text").
    int number = -1;
    if (eq > 3) {
        // e.g. "STR 12 = Open": eq is 7, the blank before it is 1 byte, end is 6, and " 12" trims
        // to 12.
        const std::size_t end = eq - last_char_len(line, eq);
        if (end > 3) {
            number = Str_To_Int_Def(Trim(line.substr(3, end - 3)));
        }
    }
    if (number < 0 || number >= kTextCount) {
        return;
    }
    std::string_view text = Trim(line.substr(eq + 1));
    // An empty text is skipped so the built-in one stays.
    if (text.empty()) {
        return;
    }
    // "/#/" starts a comment; a line holding only a comment after "=" is skipped.
    if (const auto c = text.find(kComment); c != std::string_view::npos) {
        text = Trim(text.substr(0, c));
        if (text.empty()) {
            return;
        }
    }
    // The text runs from the opening pilcrow to the next one, keeping blanks between them; e.g. "¶
    // Hi ¶" gives " Hi ", and "¶¶" sets an empty text.
    if (text.starts_with(kPilcrow)) {
        text.remove_prefix(kPilcrow.size());
    }
    if (const auto p = text.find(kPilcrow); p != std::string_view::npos) {
        text = text.substr(0, p);
    }
    table.Set(number, std::string(text));
}

}  // namespace

const std::string& TextTable::operator[](int n) const {
    static const std::string empty;
    // Numbers out of range give a shared empty string rather than throwing.
    if (n < 0 || static_cast<std::size_t>(n) >= texts_.size()) {
        return empty;
    }
    return texts_[static_cast<std::size_t>(n)];
}

void TextTable::Set(int n, std::string text) {
    // Out-of-range numbers are ignored, so Fill_Builtin must size the table before any loading.
    if (n >= 0 && static_cast<std::size_t>(n) < texts_.size()) {
        texts_[static_cast<std::size_t>(n)] = std::move(text);
    }
}

void TextTable::Fill_Builtin() {
    texts_.assign(kBuiltinTexts.begin(), kBuiltinTexts.end());
}

void Load_Lang_Text(TextTable& table, std::string_view file_bytes) {
    const std::string text = Decode_Text_File(file_bytes);
    std::string_view rest = text;
    // Lines end at CR LF, LF or CR.
    while (!rest.empty()) {
        const auto end = rest.find_first_of("\r\n");
        apply_line(table, rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        // CR LF counts as one line end; a lone CR or LF counts as one too.
        const std::size_t skip =
            (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
        rest.remove_prefix(end + skip);
    }
}

void Load_Lang_File(TextTable& table, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file leaves the table unchanged.
    if (!in) {
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Load_Lang_Text(table, bytes);
}

const TextTable& Builtin_Table() {
    // Built once, on the first call.
    static const TextTable table = [] {
        TextTable t;
        t.Fill_Builtin();
        return t;
    }();
    return table;
}

void Build_Text_Table(TextTable& table, const fs::path& language_folder, std::string& language) {
    // Built-in texts first, so every entry the file lacks falls back to English.
    table.Fill_Builtin();
    std::error_code ec;
    // A language name is a plain file name; anything that could leave the folder falls back.
    const bool plain_name = Is_Plain_File_Name(language);
    if (const auto file = plain_name ? Find_Lang_File(language_folder, language) : std::nullopt) {
        Load_Lang_File(table, *file);
        return;
    }
    // The caller sees the fallback in `language`; with no English.lng the built-in texts stay.
    language = "English";
    const fs::path english = language_folder / "English.lng";
    if (fs::is_regular_file(english, ec)) {
        Load_Lang_File(table, english);
    }
}

std::string Lang_Template() {
    // The UTF-8 mark makes Decode_Text_File read the template as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    out += "/#/ Language file template: one line per text, \"STR number = text\".\r\n";
    out += "/#/ A text between pilcrows keeps its leading and trailing blanks.\r\n";
    for (int n = 0; n < kTextCount; ++n) {
        const std::string_view text = kBuiltinTexts[static_cast<std::size_t>(n)];
        // Entries holding a single blank are unused and left out.
        if (text == " ") {
            continue;
        }
        out += "STR " + std::to_string(n) + " = ";
        // Empty texts and texts with edge blanks go between pilcrows, since apply_line trims and
        // skips empty text.
        if (text.empty() || Trim(text).size() != text.size()) {
            out += kPilcrow;
            out += text;
            out += kPilcrow;
        } else {
            out += text;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace core::lang
