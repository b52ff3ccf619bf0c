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

void Write_File(const std::filesystem::path& file, std::string_view bytes);
std::string Read_File(const std::filesystem::path& file);

}  // namespace test
