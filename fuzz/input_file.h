#pragma once

// The project-file readers take a path, so a target writes each input to a file of its own
// private folder first. The folder lives in memory where the system offers it, and goes when
// the process ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::filesystem::path& Input_Folder() {
    // A plain array outlives every static object, so the exit handler can still read it.
    static char name[4096];
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const char* base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::snprintf(name, sizeof name, "%s/configurator-fuzz-XXXXXX", base);
        if (mkdtemp(name) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

// Replaces `name` in the input folder with `bytes` and returns its path.
inline std::filesystem::path Write_Input(std::string_view name, std::string_view bytes) {
    auto file = Input_Folder() / name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(file.c_str());
        std::abort();
    }
    return file;
}

inline std::filesystem::path Write_Input(std::string_view name, const std::uint8_t* data,
                                         std::size_t size) {
    return Write_Input(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace fuzz
