/*
 * Tests the shared helpers: strict integer parsing, trimming, the file-name check, atomic file
 * replacement through staged temporaries, and XML reading and writing. The atomic-file tests count
 * the folder's entries afterwards to show that no temporary is left behind. One test kills a
 * writer midway to show how the next write tells its own leftovers from other files.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/paths.h"
#include "common/xml.h"
#include "support/temp_dir.h"

namespace {

TEST(StrToIntDef, WholeDecimalIntegersOnly) {
    // -1 is the failure value. Blanks, doubled signs, other bases, a lone sign and values past
    // 2147483647 all give it.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"", -1},
        {" 1", -1},
        {"1 ", -1},
        {"1.5", -1},
        {"12a", -1},
        {"0x10", -1},
        {"$10", -1},
        {"+-1", -1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"99999999999", -1},
        {"-", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::Str_To_Int_Def(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds) {
    EXPECT_EQ(core::Trim(" \t\r\x01 a b \x1f "), "a b");
    EXPECT_EQ(core::Trim("   "), "");
    // Bytes above 0x7F at the ends are kept; only control characters and blanks are stripped.
    EXPECT_EQ(core::Trim("\xC2\xB6 x \xC2\xB6"), "\xC2\xB6 x \xC2\xB6");
}

TEST(PlainFileName, RefusesNamesThatLeaveTheFolder) {
    EXPECT_TRUE(core::Is_Plain_File_Name("Plant 1"));
    EXPECT_TRUE(core::Is_Plain_File_Name("..x"));
    EXPECT_FALSE(core::Is_Plain_File_Name(""));
    EXPECT_FALSE(core::Is_Plain_File_Name("."));
    EXPECT_FALSE(core::Is_Plain_File_Name(".."));
    EXPECT_FALSE(core::Is_Plain_File_Name("a/b"));
    // The explicit length keeps the NUL inside the view, so the name is three bytes with a NUL in
    // the middle.
    EXPECT_FALSE(core::Is_Plain_File_Name(std::string_view("a\0b", 3)));
}

TEST(AtomicFile, ReplacesTheFileWhole) {
    test::TempDir dir;
    const auto file = dir / "a.xml";
    test::Write_File(file, "old");
    EXPECT_EQ(core::Write_File_Atomic(file, "new content"), "");
    EXPECT_EQ(test::Read_File(file), "new content");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, FailedRenameKeepsThePreviousFile) {
    test::TempDir dir;
    // A non-empty folder in the target's place makes the final rename fail.
    const auto target = dir / "ParGen.xml";
    std::filesystem::create_directory(target);
    test::Write_File(target / "keep", "kept");
    // A non-empty message reports the failure. The folder and its file are untouched, and the
    // single folder entry shows that the temporary was removed.
    EXPECT_NE(core::Write_File_Atomic(target, "new"), "");
    EXPECT_EQ(test::Read_File(target / "keep"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, MissingFolderIsReported) {
    test::TempDir dir;
    // A missing parent folder is reported, not created.
    EXPECT_NE(core::Write_File_Atomic(dir / "missing" / "x.xml", "x"), "");
}

TEST(AtomicFile, NextWriteRemovesOnlyItsOwnLeftovers) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const auto target = dir / "a.xml";
    test::Write_File(target, "old");
    // A writer killed after staging leaves its hidden temporary behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies by SIGKILL right after staging, so the staged object is never destroyed
        // and its temporary stays.
        core::Staged_File staged(target, "half");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto hidden = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const auto name = e.path().filename().string();
            // ".a.xml." is 7 characters, so a length of 13 means a 6-character suffix without a
            // dash, the form the leftovers take here.
            if (name.starts_with(".a.xml.") && name.size() == 13 &&
                name.find('-') == std::string::npos) {
                names.insert(name);
            }
        }
        return names;
    };
    ASSERT_EQ(hidden().size(), 1u);

    // Names that only look alike, another file's leftover and a folder are not this file's.
    const char* kept[] = {".a.xml.abc12", ".a.xml.abc1234", ".a.xml.ab-123",
                          "a.xml.abc123", ".b.xml.abc123",  ".a.xmlXabc123"};
    for (const char* name : kept) {
        test::Write_File(dir / name, "other");
    }
    fs::create_directory(dir / ".a.xml.Folder");
    // A temporary another live writer holds is not a leftover either.
    test::Write_File(dir / ".a.xml.Live01", "busy");
    // An exclusive flock on the temporary is what marks it as held by a live writer in this test.
    const int held = ::open((dir / ".a.xml.Live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(core::Write_File_Atomic(target, "new"), "");
    EXPECT_EQ(test::Read_File(target), "new");
    // The killed child's temporary and the new write's own are gone. The folder stays because it
    // is not a file, and the held one stays because of its lock.
    EXPECT_EQ(hidden(), (std::set<std::string>{".a.xml.Folder", ".a.xml.Live01"}));
    for (const char* name : kept) {
        EXPECT_EQ(test::Read_File(dir / name), "other") << name;
    }
    ::close(held);
    // Once its writer is gone the held one is a leftover as well.
    EXPECT_EQ(core::Write_File_Atomic(target, "newer"), "");
    EXPECT_EQ(hidden(), (std::set<std::string>{".a.xml.Folder"}));
}

TEST(AtomicFile, StagedFilesReplaceNothingUntilCommitted) {
    test::TempDir dir;
    test::Write_File(dir / "a", "old a");
    {
        core::Staged_File a(dir / "a", "new a");
        // Failure() is empty when staging worked; the target keeps its old content until Commit.
        ASSERT_EQ(a.Failure(), "");
        EXPECT_EQ(test::Read_File(dir / "a"), "old a");
    }
    // Leaving the scope without Commit removes the temporary and leaves the target as it was.
    EXPECT_EQ(test::Read_File(dir / "a"), "old a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    core::Staged_File a(dir / "a", "new a");
    EXPECT_EQ(a.Commit(), "");
    EXPECT_EQ(test::Read_File(dir / "a"), "new a");
    // A second Commit of the same staged file reports a failure.
    EXPECT_NE(a.Commit(), "");
}

TEST(Xml, RootIsTheFirstTopLevelElementAndValuesFallBackOneByOne) {
    test::TempDir dir;
    test::Write_File(dir / "f.xml",
                     "<?xml version=\"1.0\"?><!-- note --><Anything><a><b>x</b></a></Anything>");
    pugi::xml_document doc;
    ASSERT_TRUE(core::xml::Load(doc, dir / "f.xml"));
    // Root skips the declaration and the comment and takes the first element, whatever its name.
    const auto root = core::xml::Root(doc);
    EXPECT_STREQ(root.name(), "Anything");
    EXPECT_EQ(core::xml::Child_Text(root, {"a", "b"}, "d"), "x");
    // Each lookup walks the path step by step and gives the default when any step is missing.
    EXPECT_EQ(core::xml::Child_Text(root, {"a", "c"}, "d"), "d");
    EXPECT_EQ(core::xml::Child_Text(root, {"z", "b"}, "d"), "d");
}

TEST(Xml, ProjectFileHasRootThenVersionCommentAndNoDeclaration) {
    pugi::xml_document doc;
    doc.append_child("ParGen").append_child("X").text().set("1");
    const std::string text = core::xml::Serialize(doc, "1.001");
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the root element.
    EXPECT_EQ(text.rfind("<ParGen>", 0), 0u) << text;
    EXPECT_NE(text.find("</ParGen>\n<!--SW_VERSION = 1.001-->"), std::string::npos) << text;
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
}

}  // namespace
