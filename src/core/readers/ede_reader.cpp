/*
 * Turns the raw bytes of an EDE file into a list of BACnet objects plus a record of the first line
 * that was dropped. Read_EDE_Text first brings the bytes to UTF-8 (to_utf8) and splits them into
 * lines. It then finds the "mandatory" header and parses every non-blank line after the line below
 * it with parse_line, which takes fields one at a time with next_field. Lines whose object type is
 * missing from kObjectTypes are dropped, and only the first of them is recorded; that record is
 * cleared as soon as any object is kept. EDE_Problem_Message turns the record into text from the
 * text table.
 */
#include "readers/ede_reader.h"

#include <array>
#include <fstream>
#include <iterator>

#include "common/number.h"
#include "lang/encoding.h"

namespace core::readers {

namespace {

// The object types an import keeps. Find_EDE_Object_Type searches this table by code, so any code
// left out of it makes its line dropped as TypeNotTaken.
constexpr std::array<EdeObjectType, 15> kObjectTypes{{
    {0, "Analog Input", 4, "Real"},
    {1, "Analog Output", 4, "Real"},
    {2, "Analog Value", 4, "Real"},
    {3, "Binary Input", 1, "Enumerated"},
    {4, "Binary Output", 1, "Enumerated"},
    {5, "Binary Value", 1, "Enumerated"},
    {13, "Multi-State Input", 4, "Unsigned Int"},
    {14, "Multi-State Output", 4, "Unsigned Int"},
    {19, "Multi-State Value", 4, "Unsigned Int"},
    {21, "Life Safety Point", 2, "Enumerated"},
    {22, "Life Safety Zone", 2, "Enumerated"},
    {23, "Accumulator", 4, "Unsigned Int"},
    {45, "Integer Value", 4, "Signed Int"},
    {46, "Large Analog Value", 8, "Double"},
    {48, "Positive Integer Value", 4, "Unsigned Int"},
}};

// parse_line fills exactly this many fields split by ";". Whatever follows them, semicolons
// included, becomes the vendor-specific address.
constexpr int kFieldsBeforeVendor = 15;  // keyname .. unit_code

// Strict UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
bool is_utf8(std::string_view s) {
    // Each lead byte fixes how many continuation bytes follow (len) and the smallest code point
    // that length may encode (min); C0, C1 and F5..FF fail as lead bytes. Example E2 82 AC: cp
    // starts at 0x2, becomes 0x82, then 0x20AC, which is at least 0x800 and so accepted.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            len = 1;
            cp = c & 0x1Fu;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 2;
            cp = c & 0x0Fu;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 3;
            cp = c & 0x07u;
            min = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + len, so it must be below size; a sequence cut off
        // at the end of the text fails the whole check.
        if (i + static_cast<std::size_t>(len) >= s.size()) {
            return false;
        }
        for (int k = 1; k <= len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0u) != 0x80u) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // cp < min rejects overlong forms; the upper bound is needed because an F4 lead byte can
        // still reach past U+10FFFF; the range D800..DFFF rejects surrogates.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(len) + 1;
    }
    return true;
}

// Order matters. A byte-order mark wins even over valid UTF-8, valid UTF-8 (plain ASCII included)
// is copied unchanged, and only text that is neither goes through Cp1252_To_Utf8.
std::string to_utf8(std::string_view bytes) {
    const bool bom = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                     bytes.starts_with("\xFE\xFF");
    if (bom) {
        return lang::Decode_Text_File(bytes);
    }
    if (is_utf8(bytes)) {
        return std::string(bytes);
    }
    return lang::Cp1252_To_Utf8(bytes);
}

// CR LF, LF and a lone CR each end a line.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The lines are views into `text`, so the caller must keep that string alive while it uses
    // them. A trailing terminator adds no empty last line: "a\n" gives one line, while "a\n\nb"
    // gives "a", "" and "b".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // Skipping the LF of a CR LF pair keeps it from ending a second, empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// The header line "# mandatory;...": the data follow the line below it.
bool is_header(std::string_view line) {
    // The "#" and the blanks around it are optional, so "mandatory;..." and "#  mandatory;..."
    // both match; the comparison is case-sensitive.
    std::string_view t = Trim(line);
    if (t.starts_with('#')) {
        t = Trim(t.substr(1));
    }
    return t.starts_with("mandatory");
}

// A field runs to the next ";" outside double quotes; a field that starts (after blanks)
// with a quote loses its quotes and reads "" as one quote. Returns where the field ends.
std::size_t next_field(std::string_view line, std::size_t pos, std::string& field) {
    // An unquoted field is its trimmed text up to the next ";", and the position of that ";" is
    // returned (npos at the line's end). Example: `  "a""b" x ;c` yields `a"b x` and returns the
    // position of the ";" before c. A quote that is never closed takes the rest of the line and
    // returns npos.
    field.clear();
    const std::size_t end_plain = line.find(';', pos);
    const std::string_view raw = line.substr(
        pos, end_plain == std::string_view::npos ? std::string_view::npos : end_plain - pos);
    const std::string_view t = Trim(raw);
    if (!t.starts_with('"')) {
        field = std::string(t);
        return end_plain;
    }
    // Only blanks precede the opening quote, so the first quote found from pos is the one Trim
    // saw.
    std::size_t i = line.find('"', pos) + 1;
    std::string quoted;
    while (i < line.size()) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                quoted += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        quoted += line[i++];
    }
    // The search starts after the closing quote, which keeps a ";" inside the quotes in the field.
    const std::size_t end = line.find(';', i);
    // Text after the closing quote belongs to the field too.
    const std::string_view rest = line.substr(i, end == std::string_view::npos ? end : end - i);
    field = std::string(Trim(quoted + std::string(rest)));
    return end;
}

// Only one trailing ";" is removed, along with the blanks on either side of it.
std::string vendor_rest(std::string_view rest) {
    std::string_view t = Trim(rest);
    if (t.ends_with(';')) {
        t = Trim(t.substr(0, t.size() - 1));
    }
    return std::string(t);
}

// Only "Y" and "y" count as set; an empty field, "N" or "yes" reads as false.
bool flag(const std::string& field) {
    return field == "Y" || field == "y";
}

// Once a field runs to the line's end, pos becomes npos, so later fields and the vendor field stay
// empty. type_field keeps the raw type text for the problem message.
TBACnet_Var parse_line(std::string_view line, std::string& type_field) {
    std::array<std::string, kFieldsBeforeVendor> f;
    std::size_t pos = 0;
    std::string vendor;
    for (int i = 0; i < kFieldsBeforeVendor; ++i) {
        if (pos == std::string_view::npos) {
            break;
        }
        pos = next_field(line, pos, f[static_cast<std::size_t>(i)]);
        if (pos != std::string_view::npos) {
            ++pos;
        }
    }
    // pos equals line.size() when the line ends with the fifteenth ";", which gives an empty
    // vendor field.
    if (pos != std::string_view::npos && pos <= line.size()) {
        vendor = vendor_rest(line.substr(pos));
    }
    TBACnet_Var v;
    v.keyname = f[0];
    v.device_obj_instance = Str_To_Int_Def(f[1]);
    v.object_name = f[2];
    v.object_type = Str_To_Int_Def(f[3]);
    type_field = f[3];
    v.object_instance = Str_To_Int_Def(f[4]);
    v.description = f[5];
    v.present_value_default = f[6];
    v.min_present_value = f[7];
    v.max_present_value = f[8];
    v.commandable = flag(f[9]);
    v.support_COV = flag(f[10]);
    v.hi_limit = f[11];
    v.low_limit = f[12];
    v.stete_text_reference = f[13];
    v.unit_code = f[14];
    v.vendor_specific_address = std::move(vendor);
    return v;
}

}  // namespace

// Returns a pointer into the static table, which stays valid for the program's life, or nullptr
// for an unknown code.
const EdeObjectType* Find_EDE_Object_Type(int code) {
    for (const EdeObjectType& t : kObjectTypes) {
        if (t.code == code) {
            return &t;
        }
    }
    return nullptr;
}

// The seventh line is tried first as the header's usual place, with data from the ninth line.
// Otherwise every line is scanned and the last header found wins, because the loop does not stop
// early; a header at index 3, for example, gives start 5 and data_start 6.
EdeReadResult Read_EDE_Text(std::string_view bytes) {
    EdeReadResult result;
    const std::string text = to_utf8(bytes);
    const std::vector<std::string_view> lines = split_lines(text);
    std::size_t start = 0;
    bool found = false;
    if (lines.size() > 6 && is_header(lines[6])) {
        start = 8;
        found = true;
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (is_header(lines[i])) {
                start = i + 2;
                found = true;
            }
        }
    }
    if (!found) {
        result.problem = EdeProblem::NoHeader;
        return result;
    }
    result.data_start = static_cast<int>(start) + 1;
    for (std::size_t i = start; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) {
            continue;
        }
        std::string type_field;
        TBACnet_Var v = parse_line(Trim(lines[i]), type_field);
        // Only the first dropped line is recorded, because problem is set only while it is still
        // None.
        if (Find_EDE_Object_Type(v.object_type) == nullptr) {
            if (result.problem == EdeProblem::None) {
                result.problem =
                    v.object_type == -1 ? EdeProblem::TypeNotNumber : EdeProblem::TypeNotTaken;
                result.problem_line = static_cast<int>(i) + 1;
                result.problem_detail = type_field;
            }
            continue;
        }
        v.import = true;
        v.read = true;
        v.write = v.commandable;
        result.vars.push_back(std::move(v));
    }
    // One kept object clears any recorded drop, so a problem is reported only for a file that gave
    // nothing. NoDataLine names the first line where data were expected.
    if (!result.vars.empty()) {
        result.problem = EdeProblem::None;
        result.problem_line = 0;
        result.problem_detail.clear();
    } else if (result.problem == EdeProblem::None) {
        result.problem = EdeProblem::NoDataLine;
        result.problem_line = static_cast<int>(start) + 1;
    }
    return result;
}

EdeReadResult Read_EDE_File(const std::filesystem::path& file) {
    // A file that fails to open gives no bytes, so Read_EDE_Text finds no header and reports
    // NoHeader.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Read_EDE_Text(bytes);
}

// Text 1690 leads every non-empty message, and text 1692 comes before the line number.
// TypeNotNumber puts the type field in quotes, while TypeNotTaken appends it bare.
std::string EDE_Problem_Message(const EdeReadResult& result, const lang::TextTable& texts) {
    std::string m = texts[1690];
    switch (result.problem) {
        case EdeProblem::None:
            return {};
        case EdeProblem::NoHeader:
            return m + texts[1691];
        case EdeProblem::NoDataLine:
            return m + texts[1692] + std::to_string(result.problem_line) + texts[1693];
        case EdeProblem::TypeNotNumber:
            return m + texts[1692] + std::to_string(result.problem_line) + texts[1694] + "\"" +
                   result.problem_detail + "\"";
        case EdeProblem::TypeNotTaken:
            return m + texts[1692] + std::to_string(result.problem_line) + texts[1695] +
                   result.problem_detail;
    }
    return m;
}

}  // namespace core::readers
