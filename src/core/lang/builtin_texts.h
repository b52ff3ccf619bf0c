#pragma once

#include <array>
#include <string_view>

namespace core::lang {

inline constexpr int kTextCount = 6400;

// The built-in English texts, UTF-8; entries no window uses hold a single blank.
// Generated at build time from texts_en.txt.
extern const std::array<std::string_view, kTextCount> kBuiltinTexts;

}  // namespace core::lang
