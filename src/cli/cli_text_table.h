#pragma once

#include "lang/text_table.h"

namespace cli {

// The text table in the language of Brackwell.xml beside the executable, as the windows build
// it: the built-in English overridden by LANGUAGE/<language>.lng. Nothing is created or written.
core::lang::TextTable Text_Table();

}  // namespace cli
