#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core::mbus {

// One row of a VIF or VIFE code table: codes lo..hi (low 7 bits). A row with one text uses it
// for every code; a row with one text per code is indexed by code - lo.
struct VifRow {
    std::uint8_t lo = 0;
    std::uint8_t hi = 0;
    std::vector<std::string> texts;
    std::int16_t type_index = -1;  // type list index (primary table only)
    std::int16_t vife_index = 0;   // VIFE list index, 0 = none
    std::uint8_t exp_mask = 0;     // power of ten: (code & exp_mask) + exp_offset
    std::int8_t exp_offset = 0;
    bool index_per_code = false;  // the VIFE index advances with the code

    std::int16_t Vife_Index(std::uint8_t code) const {
        return static_cast<std::int16_t>(vife_index + (index_per_code ? code - lo : 0));
    }

    const std::string& Text(std::uint8_t code) const {
        const std::size_t i = static_cast<std::size_t>(code - lo);
        return texts.size() == 1 || i >= texts.size() ? texts.front() : texts[i];
    }
    int Exponent(std::uint8_t code) const { return (code & exp_mask) + exp_offset; }
};

// What a VIFE of the VIFE loop does besides appending its text.
enum class VifeEffect : std::uint8_t {
    None,
    Date,        // the value is shown as a date (types G and F)
    Scale,       // the value is multiplied by a power of ten (Exponent)
    Combinable,  // the next VIFE names the phase or the counting kind
};

struct VifeRow {
    VifRow row;
    VifeEffect effect = VifeEffect::None;
};

// The row of a code, or nullptr when the table has none.
const VifRow* Primary_Vif_Row(std::uint8_t code);
const VifRow* First_Extension_Row(std::uint8_t code);
const VifRow* Second_Extension_Row(std::uint8_t code);
const VifeRow* Vife_Row(std::uint8_t code);
// The text of the VIFE that follows a combinable VIFE (7C), or empty when it has none.
std::string_view Combinable_Vife_Text(std::uint8_t code);

}  // namespace core::mbus
