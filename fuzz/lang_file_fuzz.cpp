// Language files come from users and translators: any bytes must load without harm and
// leave a table of exactly 6400 entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/text_table.h"

namespace {

using namespace core::lang;

// Filling the 6400 built-in texts costs far more than a load, so one table, filled once, serves
// every input. A load only replaces entries and never reads one, so what an earlier input left
// in the table cannot change how a later one loads; there is nothing to put back.
TextTable& table() {
    static TextTable t = [] {
        TextTable filled;
        filled.Fill_Builtin();
        return filled;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TextTable& t = table();
    Load_Lang_Text(t, std::string_view(reinterpret_cast<const char*>(data), size));
    if (t.size() != kTextCount) {
        std::abort();
    }
    return 0;
}
