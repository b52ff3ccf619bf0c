/*
 * Tests a name for joining to a folder; the two-character view makes NUL one of the characters
 * searched for.
 */
#include "common/paths.h"

namespace core {

bool Is_Plain_File_Name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace core
