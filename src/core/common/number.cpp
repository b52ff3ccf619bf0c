/*
 * Parses a whole decimal integer into an int and trims blanks from a view without copying it.
 */
#include "common/number.h"

#include <charconv>

namespace core {

int Str_To_Int_Def(std::string_view text) {
    // std::from_chars takes no '+', so it is stripped here; the second check keeps "+-5" from
    // passing as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return -1;
        }
    }
    if (text.empty()) {
        return -1;
    }
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return -1;
    }
    return value;
}

std::string_view Trim(std::string_view text) {
    // The unsigned cast keeps bytes of 128 and above, such as UTF-8, from counting as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace core
