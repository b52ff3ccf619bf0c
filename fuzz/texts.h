#pragma once

#include "lang/text_table.h"

namespace fuzz {

// The built-in text table, filled once for the whole run: the checks and loaders word their
// messages from it, and filling its thousands of entries per input would be most of the work.
inline const core::lang::TextTable& Texts() {
    static const core::lang::TextTable table = [] {
        core::lang::TextTable t;
        t.Fill_Builtin();
        return t;
    }();
    return table;
}

}  // namespace fuzz
