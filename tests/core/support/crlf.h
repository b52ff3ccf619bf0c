#pragma once

#include <string>
#include <string_view>

namespace test {

// Expected file texts are written with LF line ends for reading; the files end lines with CR LF.
inline std::string Crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace test
