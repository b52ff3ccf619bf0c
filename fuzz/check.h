#pragma once

#include <cstdlib>

namespace fuzz {

// A promise of the code under test that does not hold ends the run like a sanitizer finding,
// so that libFuzzer saves the input.
inline void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace fuzz
