#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Limits the size of files this process writes while it lives (writes beyond fail with
// EFBIG instead of raising SIGXFSZ), to stand for a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long old_soft_;
    void (*old_handler_)(int);
};

void Write_File(const std::filesystem::path& file, std::string_view bytes);
std::string Read_File(const std::filesystem::path& file);

}  // namespace test
