/*
 * Checks the language list and its paging. Create_Lang_List collects a directory's language files.
 * Update_Lang_Page fills six slots per page with names and flag images. Next_Lang_Page moves
 * between pages within bounds, and Lang_Of_Slot maps a page and a 1-based slot back to a language.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lang/lang_list.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(LangList, SortedWithoutRegardToCaseSkippingReadOnlyAndFolders) {
    test::TempDir dir;
    for (const char* name :
         {"italiano.lng", "Deutsch.lng", "English.LNG", "notes.txt", "x.lng.bak"}) {
        test::Write_File(dir / name, "");
    }
    test::Write_File(dir / "Locked.lng", "");
    fs::permissions(dir / "Locked.lng",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(dir / "Folder.lng");
    EXPECT_EQ(core::lang::Create_Lang_List(dir.path()),
              (std::vector<std::string>{"Deutsch.lng", "English.LNG", "italiano.lng"}));
}

TEST(LangList, SevenLanguagesMakeTwoPages) {
    test::TempDir dir;
    std::vector<std::string> list;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        list.push_back(std::string(name) + ".lng");
    }
    // Only B has a flag of its own; A and the others fall back to DefaultFlag.bmp.
    test::Write_File(dir / "B.bmp", "");
    test::Write_File(dir / "DefaultFlag.bmp", "");

    const auto p1 = core::lang::Update_Lang_Page(list, 1, dir.path());
    EXPECT_EQ(p1.page_count, 2);
    EXPECT_FALSE(p1.prev_visible);
    EXPECT_TRUE(p1.next_visible);
    EXPECT_EQ(p1.entries[0].name, "A");
    EXPECT_EQ(p1.entries[0].flag, dir / "DefaultFlag.bmp");
    EXPECT_EQ(p1.entries[1].flag, dir / "B.bmp");
    EXPECT_TRUE(p1.entries[5].visible);

    // Seven languages at six per page give two pages, with G alone on page 2.
    EXPECT_EQ(core::lang::Next_Lang_Page(list.size(), 1, +1), 2);
    const auto p2 = core::lang::Update_Lang_Page(list, 2, dir.path());
    EXPECT_TRUE(p2.prev_visible);
    EXPECT_FALSE(p2.next_visible);
    EXPECT_TRUE(p2.entries[0].visible);
    EXPECT_EQ(p2.entries[0].name, "G");
    for (int k = 1; k < 6; ++k) {
        EXPECT_FALSE(p2.entries[static_cast<std::size_t>(k)].visible) << k;
    }
    // Paging stops at both ends: +1 on the last page and -1 on the first leave the page unchanged.
    EXPECT_EQ(core::lang::Next_Lang_Page(list.size(), 2, +1), 2);
    EXPECT_EQ(core::lang::Next_Lang_Page(list.size(), 2, -1), 1);
    EXPECT_EQ(core::lang::Next_Lang_Page(list.size(), 1, -1), 1);
    // Slot 1 of page 2 is the seventh language; slot 2 lies past the end of the list.
    EXPECT_EQ(core::lang::Lang_Of_Slot(list, 2, 1), "G");
    EXPECT_EQ(core::lang::Lang_Of_Slot(list, 2, 2), std::nullopt);
}

TEST(LangList, NoLanguages) {
    test::TempDir dir;
    EXPECT_TRUE(core::lang::Create_Lang_List(dir.path()).empty());
    const auto page = core::lang::Update_Lang_Page({}, 1, dir.path());
    EXPECT_EQ(page.page_count, 0);
    for (const auto& slot : page.entries) {
        EXPECT_FALSE(slot.visible);
    }
    EXPECT_EQ(core::lang::Lang_Of_Slot({}, 1, 1), std::nullopt);
    // Without any flag file the image is hidden.
    const auto one = core::lang::Update_Lang_Page({"X.lng"}, 1, dir.path());
    EXPECT_TRUE(one.entries[0].visible);
    EXPECT_TRUE(one.entries[0].flag.empty());
}

}  // namespace
