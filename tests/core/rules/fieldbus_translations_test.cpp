#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "common/number.h"
#include "lang/text_table.h"

namespace {

// The texts the field-bus rule editors show: their blocks of the text table.
constexpr std::pair<int, int> kBlocks[] = {
    {3300, 3463}, {3500, 3765}, {3800, 4012}, {4300, 4443}, {4600, 4742}};

// Every text these windows show has an Italian and a German translation, and a text that
// the windows join to a row number or a limit keeps its blanks at either end.
TEST(FieldbusTranslations, EveryTextTranslatedWithItsBlanks) {
    core::lang::TextTable english;
    english.Fill_Builtin();
    for (const char* language : {"Italiano", "Deutsch"}) {
        const auto file = std::filesystem::path(LANGUAGE_DIR) / (std::string(language) + ".lng");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        core::lang::TextTable table;
        table.Fill_Builtin();
        core::lang::Load_Lang_File(table, file);
        // The file was read: a caption is no longer the English one.
        EXPECT_NE(table[3300], english[3300]) << language;
        for (const auto& [first, last] : kBlocks) {
            for (int n = first; n <= last; ++n) {
                const std::string& en = english[n];
                if (core::Trim(en).empty()) {
                    continue;
                }
                const std::string& text = table[n];
                ASSERT_FALSE(core::Trim(text).empty()) << language << " " << n;
                EXPECT_EQ(en.front() == ' ', text.front() == ' ') << language << " " << n;
                EXPECT_EQ(en.back() == ' ', text.back() == ' ') << language << " " << n;
            }
        }
    }
}

}  // namespace
