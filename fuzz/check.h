#pragma once

#include <cstdlib>
#include <string>

namespace fuzz {

// A promise of the code under test that does not hold ends the run like a sanitizer finding,
// so that libFuzzer saves the input.
inline void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// An element whose text is nothing but blanks (say from a CDATA section) reads back after a save
// as an empty element: the XML parser drops text made only of white space. Round trips compare
// such texts as empty.
inline std::string Blank_As_Empty(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos ? std::string() : text;
}

}  // namespace fuzz
