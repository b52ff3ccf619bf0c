#pragma once

#include <string>

namespace test {

// A self-signed PEM certificate for `common_name`, valid from `from` to `to` seconds around
// the present time (negative: in the past).
std::string Make_Certificate(const char* common_name, long from, long to);

}  // namespace test
