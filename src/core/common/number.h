#pragma once

#include <string_view>

namespace core {

// Reads a whole decimal integer (optional sign, digits only, no blanks) and gives -1 for
// anything else, including values that do not fit an int. Every range check of user input
// goes through this, so a text that is not a number fails the check.
int Str_To_Int_Def(std::string_view text);

// Removes characters of code 32 or less at both ends.
std::string_view Trim(std::string_view text);

}  // namespace core
