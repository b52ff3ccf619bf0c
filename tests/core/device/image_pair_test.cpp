/*
 * Checks that a device image is saved as a pair of bank files with a record of their hashes, and
 * that the pair is judged by that record. A failed save must leave the earlier pair untouched and
 * readable as matched. A pair is refused when its banks come from different images or when a bank
 * or the record is missing, short or not a file. Refusal of a single file is limited to the bank
 * files named by a record lying beside them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "device/device_image.h"
#include "device/image_pair.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::device::Check_Device_Image_Pair;
using core::device::DeviceImage;
using core::device::Pair_State;

// Two images that differ in both banks, as two compilations of a changed project do.
DeviceImage Image(std::uint8_t mark) {
    DeviceImage image;
    image.bank1.fill(mark);
    // Bank 2 gets mark + 1, so Image(1) holds bytes 1 and 2 and Image(3) holds 3 and 4: no bank of
    // one image equals any bank of the other.
    image.bank2.fill(static_cast<std::uint8_t>(mark + 1));
    return image;
}

// Copies any byte container into a string so it compares directly with what Read_File returns.
std::string Text(const auto& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Counts every entry in the folder, files and subfolders alike.
std::size_t Files_In(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(ImagePair, FullDiskReplacesNeitherBank) {
    test::TempDir dir;
    const auto old_image = Image(1);
    // The empty string means the save succeeded; a non-empty one is the error text.
    ASSERT_EQ(core::device::Save_Device_Image(old_image, dir.path()), "");
    const auto bin = dir / "bin";
    {
        // Room for bank 1 (2048 bytes) but not for bank 2 (8192).
        test::FileSizeLimit full_disk(4096);
        // The new image must fail while the 4096-byte limit is in force; leaving the scope lifts
        // the limit before the files are read back.
        EXPECT_NE(core::device::Save_Device_Image(Image(7), dir.path()), "");
    }
    // Both banks must still hold the old bytes, so the failed save replaced bank 1 just as little
    // as bank 2.
    EXPECT_EQ(test::Read_File(bin / "bank1.bin"), Text(old_image.bank1));
    EXPECT_EQ(test::Read_File(bin / "bank2.bin"), Text(old_image.bank2));
    // The old record still agrees with the old banks, which shows the record was not rewritten
    // either.
    EXPECT_EQ(Check_Device_Image_Pair(dir.path()).state, Pair_State::Matched);
    EXPECT_EQ(Files_In(bin), 3u);  // no temporary file is left behind
}

TEST(ImagePair, BanksThatWereNotWrittenTogetherAreRefused) {
    const auto a = Image(1);
    const auto b = Image(3);
    struct Case {
        const char* name;
        std::function<void(const fs::path& bin)> spoil;
        Pair_State state;
        const char* reason_part;
    };
    // Each case starts from a fresh save of image a, spoils the bin folder in one way, and names
    // the state and a fragment of the reason expected.
    const Case cases[] = {
        {"as saved", [](const fs::path&) {}, Pair_State::Matched, ""},
        {"bank 1 of the next image",
         [&](const fs::path& bin) { test::Write_File(bin / "bank1.bin", Text(b.bank1)); },
         Pair_State::Mismatched, "bank1.bin"},
        {"bank 2 of the next image",
         [&](const fs::path& bin) { test::Write_File(bin / "bank2.bin", Text(b.bank2)); },
         Pair_State::Mismatched, "bank2.bin"},
        {"both banks of the next image, record of this one",
         [&](const fs::path& bin) {
             test::Write_File(bin / "bank1.bin", Text(b.bank1));
             test::Write_File(bin / "bank2.bin", Text(b.bank2));
         },
         Pair_State::Mismatched, "bank1.bin"},
        {"no record (compiled before records were kept)",
         [](const fs::path& bin) { fs::remove(bin / "banks.sha256"); }, Pair_State::Incomplete,
         "banks.sha256"},
        {"record naming one bank",
         [&](const fs::path& bin) {
             const auto record = core::device::Pair_Record_Text(a);
             // Keeps only the first line of the record, newline included; were there no newline,
             // npos + 1 wraps to 0 and the record would become empty.
             test::Write_File(bin / "banks.sha256", record.substr(0, record.find('\n') + 1));
         },
         Pair_State::Incomplete, "bank2.bin"},
        {"bank 2 missing", [](const fs::path& bin) { fs::remove(bin / "bank2.bin"); },
         Pair_State::Incomplete, "bank2.bin"},
        {"bank 1 cut short",
         [&](const fs::path& bin) { test::Write_File(bin / "bank1.bin", Text(a.bank1).substr(1)); },
         Pair_State::Incomplete, "bank1.bin"},
        {"bank 2 a folder",
         [](const fs::path& bin) {
             fs::remove(bin / "bank2.bin");
             fs::create_directory(bin / "bank2.bin");
         },
         Pair_State::Incomplete, "folder"},
    };
    // The "as saved" case uses an empty fragment, which find always locates at 0, so for it only
    // the state is checked.
    for (const auto& c : cases) {
        test::TempDir dir;
        ASSERT_EQ(core::device::Save_Device_Image(a, dir.path()), "");
        c.spoil(dir / "bin");
        const auto check = Check_Device_Image_Pair(dir.path());
        EXPECT_EQ(check.state, c.state) << c.name << ": " << check.reason;
        // In the case where both banks are replaced, the reason names bank1.bin, so it must be
        // reported before bank2.bin is looked at.
        EXPECT_NE(check.reason.find(c.reason_part), std::string::npos)
            << c.name << ": " << check.reason;
    }
}

// Pair_Record_Refusal judges one file's bytes against the record in that file's folder and gives
// refusal text or nothing.
TEST(ImagePair, RecordSpeaksOnlyForTheFilesItNames) {
    test::TempDir dir;
    const auto a = Image(1);
    const auto b = Image(3);
    ASSERT_EQ(core::device::Save_Device_Image(a, dir.path()), "");
    const auto bin = dir / "bin";
    using core::device::Pair_Record_Refusal;
    EXPECT_EQ(Pair_Record_Refusal(bin / "bank1.bin", a.bank1), std::nullopt);
    EXPECT_EQ(Pair_Record_Refusal(bin / "bank2.bin", a.bank2), std::nullopt);
    // Bank 2 of image b differs from the hash recorded for bank2.bin, so it is refused.
    const auto refusal = Pair_Record_Refusal(bin / "bank2.bin", b.bank2);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("compile the project again"), std::string::npos) << *refusal;
    // Files the record does not name, and files without a record beside them, are not its
    // business.
    EXPECT_EQ(Pair_Record_Refusal(bin / "other.bin", b.bank2), std::nullopt);
    // dir itself has no banks.sha256, since the record lives in dir/bin, so this path has no
    // record beside it.
    EXPECT_EQ(Pair_Record_Refusal(dir / "bank1.bin", b.bank1), std::nullopt);
}

}  // namespace
