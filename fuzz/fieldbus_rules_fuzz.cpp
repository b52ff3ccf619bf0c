// Rule files of the editors (the field-bus members above all) are project files that users copy
// between projects and edit by hand: any bytes must load and check without harm. The first byte
// picks the file; the rest is its content, written also as DNETM_Net.xml so the offset window's
// slaves (and their byte counts) come from the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "lang/text_table.h"
#include "rules/file_checks.h"

namespace {

const std::filesystem::path& project_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("fieldbus_rules_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& texts = core::lang::Builtin_Table();
    if (size == 0) {
        return 0;
    }
    const auto checks = core::rules::Rule_File_Checks();
    const auto& check = checks[data[0] % checks.size()];
    const auto& dir = project_dir();
    write(dir / check.file, data + 1, size - 1);
    write(dir / "DNETM_Net.xml", data + 1, size - 1);
    (void)check.run(dir, texts);
    std::filesystem::remove(dir / check.file);
    std::filesystem::remove(dir / "DNETM_Net.xml");
    return 0;
}
