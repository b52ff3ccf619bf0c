#pragma once

#include "lang/text_table.h"

namespace test {

// The text table in built-in English, as checks compose their messages from it.
inline core::lang::TextTable Builtin_Texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

}  // namespace test
