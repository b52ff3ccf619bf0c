#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// Bytes waiting under a hidden temporary name (".NAME.XXXXXX") in the folder of their target,
// written and flushed to disk, until Commit() renames them over the target. Several files can
// be staged first and committed only once every one of them was written. Destroyed without a
// commit, it removes its temporary file; the target is then untouched.
//
// Staging first removes the temporaries that earlier writes of the same target left behind
// when they were killed. A temporary stays locked (flock) while its writer lives, so one that
// another live process is still writing is never taken for a leftover.
class Staged_File {
public:
    Staged_File(const std::filesystem::path& target, std::string_view bytes);
    ~Staged_File();
    Staged_File(const Staged_File&) = delete;
    Staged_File& operator=(const Staged_File&) = delete;

    // Empty when the bytes are staged, otherwise a short reason.
    const std::string& Failure() const { return failure_; }
    // Puts the staged bytes in place. Empty string on success, otherwise the reason; after a
    // failure the previous target is untouched and the temporary file removed.
    std::string Commit();

private:
    void Discard();

    std::filesystem::path target_;
    std::string temp_;
    int fd_ = -1;
    std::string failure_;
};

// Replaces `target` with `bytes` atomically: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the target. A failure at
// any point leaves the previous file untouched and removes the temporary file.
// Returns an empty string on success, otherwise a short reason.
std::string Write_File_Atomic(const std::filesystem::path& target, std::string_view bytes);

// Removes the temporary files that killed writes of `target` left in its folder: hidden files
// named ".NAME.XXXXXX" (six letters or digits) that no live writer holds. Any other file is
// left alone. Returns how many were removed.
int Remove_Stale_Temporaries(const std::filesystem::path& target);

}  // namespace core
