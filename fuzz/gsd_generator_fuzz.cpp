// ParGen.xml may be edited by hand: whatever its byte counts say, the GSD step either refuses
// them or writes a file of one to eight modules whose every line ends in CR LF.
#include <pugixml.hpp>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "generators/gsd.h"

namespace {

using namespace core::generators;

// The text depends on nothing but the two byte counts, and writing it costs far more than
// reading the file, so each accepted pair is written and checked once per process. An input
// that fails here fails on its own as well, since a fresh process has seen no pair.
void check_text(const GsdSizes& sizes) {
    static std::bitset<(kGsdMaxBytes + 1) * (kGsdMaxBytes + 1)> done;
    const auto pair = static_cast<std::size_t>(sizes.in * (kGsdMaxBytes + 1) + sizes.out);
    if (done[pair]) {
        return;
    }
    done[pair] = true;
    const std::string text = Gsd_Text(sizes);
    std::size_t lines = 0;
    std::size_t modules = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        fuzz::Check(end != std::string::npos);
        const std::string_view line(text.data() + start, end - start);
        fuzz::Check(line.size() <= 86 && line.find_first_of("\r\n") == std::string_view::npos);
        if (line.starts_with("Module=")) {
            ++modules;
        }
        ++lines;
        start = end + 2;
    }
    fuzz::Check(modules <= 8 && lines == Gsd_Lines(sizes).size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document doc;
    doc.load_buffer(data, size);
    const auto sizes = Read_Gsd_Sizes(doc.first_child());
    if (const auto refused = Check_Gsd_Sizes(sizes)) {
        fuzz::Check(*refused == kTextGsdBytesIn || *refused == kTextGsdBytesOut ||
                    (*refused == kTextGsdNoModule && sizes.in == 0 && sizes.out == 0));
    } else {
        fuzz::Check(sizes.in >= 0 && sizes.in <= kGsdMaxBytes && sizes.out >= 0 &&
                    sizes.out <= kGsdMaxBytes && sizes.in + sizes.out > 0);
        check_text(sizes);
    }
    // The chosen name is outside input as well.
    const auto name = Gsd_File_Name(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::Check(name.size() >= size);
    return 0;
}
