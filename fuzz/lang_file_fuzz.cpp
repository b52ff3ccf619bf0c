// Language files come from users and translators: any bytes must load without harm and
// leave a table of exactly 6400 entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::lang::TextTable table;
    table.Fill_Builtin();
    core::lang::Load_Lang_Text(table, std::string_view(reinterpret_cast<const char*>(data), size));
    if (table.size() != core::lang::kTextCount) {
        std::abort();
    }
    return 0;
}
