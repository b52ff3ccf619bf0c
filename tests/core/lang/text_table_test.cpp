/*
 * Checks the text table. Fill_Builtin gives 6400 English entries, and Load_Lang_Text decodes a
 * language file's bytes and applies its STR lines over them. Load_Lang_File and Build_Text_Table
 * read a language from a directory, falling back to English. Lang_Template produces a file that
 * loads back to the built-in table. Reads outside 0 to 6399 give an empty string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lang/encoding.h"
#include "lang/lang_list.h"
#include "lang/text_table.h"
#include "support/temp_dir.h"

namespace {

using core::lang::TextTable;

TextTable builtin() {
    TextTable t;
    t.Fill_Builtin();
    return t;
}

// Unused entries hold a single blank, which sets them apart from out-of-range reads, which give an
// empty string.
TEST(TextTable, BuiltinHasExactly6400EntriesWithBlanksForUnusedOnes) {
    const TextTable t = builtin();
    ASSERT_EQ(t.size(), 6400u);
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[10], "Use Step1 to open or create new configuration");
    EXPECT_EQ(t[18], "Error! Project not Valid");
    EXPECT_EQ(t[33], "Scan && Decode");
    EXPECT_EQ(t[86], " ");
    EXPECT_EQ(t[6399], " ");
    EXPECT_EQ(t[-1], "");
    EXPECT_EQ(t[6400], "");
}

// One language-file case: the file's bytes, the entry to read back, and the value that entry
// should then hold.
struct LineCase {
    const char* name;
    std::string file;
    int entry;
    std::string expected;  // "<builtin>" for unchanged
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LangFileLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LangFileLines, AppliesOrSkips) {
    const auto& c = GetParam();
    TextTable t = builtin();
    core::lang::Load_Lang_Text(t, c.file);
    // The expected value for an unchanged entry is taken from a fresh built-in table, so no
    // English text is copied into the cases.
    const std::string expected = c.expected == "<builtin>" ? builtin()[c.entry] : c.expected;
    EXPECT_EQ(t[c.entry], expected);
    EXPECT_EQ(t.size(), 6400u);
}

// The cases pin down these rules: only upper-case STR lines count, blanks around a line are
// trimmed, and text from /#/ on is dropped. Empty text leaves the entry alone, while a pilcrow
// bounds the text so inner blanks survive, and a lone pilcrow empties the entry. A later line
// wins, a bare CR also ends a line, and CP1252, UTF-8 with BOM and both UTF-16 byte orders are
// decoded to UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, LangFileLines,
    ::testing::Values(
        LineCase{"Plain", "STR 12 = Info", 12, "Info"},
        LineCase{"BlanksAroundTheLine", "   STR 12 = Info   \t", 12, "Info"},
        LineCase{"LowerCaseIsAComment", "str 12 = Info", 12, "<builtin>"},
        LineCase{"OutOfRangeHigh", "STR 6400 = X", 6399, "<builtin>"},
        LineCase{"OutOfRangeNegative", "STR -1 = X", 0, "<builtin>"},
        LineCase{"NotANumber", "STR x1 = X", 1, "<builtin>"},
        LineCase{"NoEquals", "STR 12 Info", 12, "<builtin>"},
        LineCase{"TrailingComment", "STR 20 = Word /#/ a note", 20, "Word"},
        LineCase{"OnlyComment", "STR 20 = /#/ a note", 20, "<builtin>"},
        LineCase{"EmptyText", "STR 20 = ", 20, "<builtin>"},
        LineCase{"LonePilcrowEmpties", "STR 86 = \xB6", 86, ""},
        LineCase{"PilcrowsKeepBlanks", "\xEF\xBB\xBFSTR 9 = \xC2\xB6  None  \xC2\xB6 rest", 9,
                 "  None  "},
        LineCase{"TextAfterFirstEquals", "STR 5 = a = b", 5, "a = b"},
        // Without the blank before "=" the last digit of the number is lost.
        LineCase{"MissingBlankLosesLastDigit", "STR 123= X", 12, "X"},
        LineCase{"LaterLineWins", "STR 1 = A\nSTR 1 = B", 1, "B"},
        LineCase{"CrOnlyLineEnds", "STR 1 = A\rSTR 2 = B", 2, "B"},
        LineCase{"Cp1252", "STR 1 = Gr\xFC\xDF \x80", 1, "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        LineCase{"Cp1252Pilcrow", "STR 1 = \xB6 a \xB6", 1, " a "},
        LineCase{"Utf8Bom", "\xEF\xBB\xBFSTR 1 = Gr\xC3\xBC\xC3\x9F", 1, "Gr\xC3\xBC\xC3\x9F"},
        LineCase{"Utf16Le",
                 std::string("\xFF\xFES\0T\0R\0 \0"
                             "1\0 \0=\0 \0\xFC\0",
                             20),
                 1, "\xC3\xBC"},
        LineCase{"Utf16Be",
                 std::string("\xFE\xFF\0S\0T\0R\0 \0"
                             "1\0 \0=\0 \0\xFC",
                             20),
                 1, "\xC3\xBC"}),
    [](const auto& p) { return std::string(p.param.name); });

// Entries 0 to 10 take the file's text despite CRLF line ends; every other entry keeps its English
// text.
TEST(LangFile, PartialFileLeavesEveryOtherEntryEnglish) {
    TextTable t = builtin();
    std::string file;
    for (int n = 0; n <= 10; ++n) {
        file += "STR " + std::to_string(n) + " = T" + std::to_string(n) + "\r\n";
    }
    core::lang::Load_Lang_Text(t, file);
    const TextTable english = builtin();
    for (int n = 0; n < 6400; ++n) {
        EXPECT_EQ(t[n], n <= 10 ? "T" + std::to_string(n) : english[n]) << n;
    }
}

// A file that cannot be opened leaves the table exactly as it was.
TEST(LangFile, MissingFileChangesNothing) {
    TextTable t = builtin();
    core::lang::Load_Lang_File(t, "/nonexistent/x.lng");
    EXPECT_EQ(t, builtin());
}

// An unknown language is changed to English in the caller's string, and English.lng is then
// applied over the built-in text.
TEST(BuildTextTable, AppliesTheLanguageOrFallsBackToEnglish) {
    test::TempDir dir;
    test::Write_File(dir / "Italiano.lng", "STR 18 = Errore");
    test::Write_File(dir / "English.lng", "STR 18 = Custom English");

    TextTable t;
    std::string language = "Italiano";
    core::lang::Build_Text_Table(t, dir.path(), language);
    EXPECT_EQ(t[18], "Errore");
    EXPECT_EQ(language, "Italiano");

    language = "Klingon";
    core::lang::Build_Text_Table(t, dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[18], "Custom English");

    // A name leading out of the directory is not followed, even though Italiano.lng exists one
    // level up. It ends as English, and since sub holds no English.lng, the reused table equals
    // the built-in one, so nothing from the earlier calls survives.
    language = "../Italiano";
    core::lang::Build_Text_Table(t, dir.path() / "sub", language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t, builtin());
}

// The listed name keeps the file's case, and a language found that way is applied even though its
// extension is upper case.
TEST(BuildTextTable, AListedFileWithAnUpperCaseExtensionIsApplied) {
    test::TempDir dir;
    test::Write_File(dir / "Deutsch.LNG", "STR 18 = Fehler");
    ASSERT_EQ(core::lang::Create_Lang_List(dir.path()), std::vector<std::string>{"Deutsch.LNG"});
    TextTable t;
    std::string language = "Deutsch";
    core::lang::Build_Text_Table(t, dir.path(), language);
    EXPECT_EQ(language, "Deutsch");
    EXPECT_EQ(t[18], "Fehler");
}

TEST(LangTemplate, LoadsBackToTheBuiltinTable) {
    const std::string tmpl = core::lang::Lang_Template();
    ASSERT_TRUE(tmpl.starts_with("\xEF\xBB\xBF"));
    // Start from a table where every entry differs, so each line must do its part.
    TextTable t = builtin();
    for (int n = 0; n < 6400; ++n) {
        // Entries holding a single blank are not overwritten, so the template is not required to
        // restore them.
        if (builtin()[n] != " ") {
            t.Set(n, "x");
        }
    }
    core::lang::Load_Lang_Text(t, tmpl);
    EXPECT_EQ(t, builtin());
}

// Undecodable bytes become the UTF-8 replacement character instead of being dropped. This covers a
// bad byte after a UTF-8 BOM, and both a bad code unit and a lone odd byte after a little-endian
// UTF-16 mark.
TEST(Encoding, InvalidSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(core::lang::Decode_Text_File("\xEF\xBB\xBF"
                                           "a\xFF"
                                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(core::lang::Decode_Text_File(std::string("\xFF\xFE\x00\xD8", 4)), "\xEF\xBF\xBD");
    EXPECT_EQ(core::lang::Decode_Text_File(std::string("\xFF\xFE"
                                                       "a",
                                                       3)),
              "\xEF\xBF\xBD");
}

}  // namespace
