#pragma once

#include <string_view>

namespace core {

// True for a name that stays inside the folder it is joined to: not empty, no "/", no NUL,
// and neither "." nor "..".
bool Is_Plain_File_Name(std::string_view name);

}  // namespace core
