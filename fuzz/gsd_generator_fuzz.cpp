// ParGen.xml may be edited by hand: whatever its byte counts say, the GSD step either refuses
// them or writes a file of at most eight modules whose every line ends in CR LF.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generators/gsd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document doc;
    doc.load_buffer(data, size);
    const auto sizes = core::generators::Read_Gsd_Sizes(doc.first_child());
    if (core::generators::Check_Gsd_Sizes(sizes)) {
        return 0;
    }
    const std::string text = core::generators::Gsd_Text(sizes);
    std::size_t lines = 0;
    std::size_t modules = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            std::abort();
        }
        const std::string_view line(text.data() + start, end - start);
        if (line.size() > 86 || line.find_first_of("\r\n") != std::string_view::npos) {
            std::abort();
        }
        if (line.starts_with("Module=")) {
            ++modules;
        }
        ++lines;
        start = end + 2;
    }
    if (modules > 8 || lines != core::generators::Gsd_Lines(sizes).size()) {
        std::abort();
    }
    // The chosen name is outside input as well.
    const auto name = core::generators::Gsd_File_Name(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (name.size() < size) {
        std::abort();
    }
    return 0;
}
