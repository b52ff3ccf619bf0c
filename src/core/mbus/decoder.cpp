#include "mbus/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "mbus/value_lists.h"
#include "mbus/vif_tables.h"

namespace core::mbus {

namespace {

// The standard allows at most 10 DIFEs and 10 VIFEs per record.
constexpr int kMaxExtensions = 10;

constexpr std::array<std::string_view, 4> kFunctionTexts = {
    "Istantaneous value", "Maximum value", "Minimum value", "Value during error state"};

// Data-field code: length in bytes and text; code 13 (variable length) is handled apart.
struct DataField {
    int length;
    std::string_view text;
};
constexpr std::array<DataField, 16> kDataFields = {{
    {0, "No data"},
    {1, "8 Bit Integer"},
    {2, "16 Bit Integer"},
    {3, "24 Bit Integer"},
    {4, "32 Bit Integer"},
    {4, "32 Bit Real"},
    {6, "48 Bit Integer"},
    {8, "64 Bit Integer"},
    {0, ""},
    {1, "2 Digit BCD"},
    {2, "4 Digit BCD"},
    {3, "6 Digit BCD"},
    {4, "8 Digit BCD"},
    {0, ""},
    {6, "12 Digit BCD"},
    {0, "Special Function"},
}};

constexpr std::uint8_t kCodeSelection = 8;
constexpr std::uint8_t kCodeVariable = 13;

constexpr std::array<std::string_view, 8> kWeekdays = {
    "", "Monday ", "Tuesday ", "Wednesday ", "Thursday ", "Friday ", "Saturday ", "Sunday "};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "$" and the byte in two hex digits.
void append_hex_byte(std::string& out, std::uint8_t b) {
    const char text[] = {'$', kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
    out.append(text, sizeof text);
}

// A list of extensions, "$" + two hex digits + " " each, written in one go.
void assign_hex_list(std::string& out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;  // most records have none
    }
    out.resize(4 * bytes.size());
    char* p = out.data();
    for (const std::uint8_t b : bytes) {
        *p++ = '$';
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 0x0F];
        *p++ = ' ';
    }
}

// At least two digits with a leading zero (the fields hold up to 127).
void append_two_digits(std::string& out, int n) {
    if (n >= 100) {
        out += std::to_string(n);
        return;
    }
    const char text[] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    out.append(text, sizeof text);
}

// Type G date: day, month and the year split over both bytes.
void append_date_g(std::string& out, std::uint8_t b0, std::uint8_t b1) {
    append_two_digits(out, b0 & 0x1F);
    out += '/';
    append_two_digits(out, b1 & 0x0F);
    out += '/';
    append_two_digits(out, ((b0 >> 5) & 0x07) | ((b1 >> 4) << 3));
}

// A value text marked as not to be trusted: " (" + the text + ")".
void append_invalid(std::string& out, std::string_view invalid_text) {
    out += " (";
    out += invalid_text;
    out += ')';
}

// Type F: minute, hour, then the type G date; bit 7 of the minute byte says the meter's clock
// is not valid, so the time it shows must not pass for a reading.
void append_date_f(std::string& out, std::span<const std::uint8_t> d,
                   std::string_view invalid_text) {
    append_date_g(out, d[2], d[3]);
    out += ' ';
    append_two_digits(out, d[1] & 0x1F);
    out += ':';
    append_two_digits(out, d[0] & 0x3F);
    if ((d[0] & 0x80) != 0) {
        append_invalid(out, invalid_text);
    }
}

void append_time_j(std::string& out, std::span<const std::uint8_t> d) {
    append_two_digits(out, d[2] & 0x1F);
    out += ':';
    append_two_digits(out, d[1] & 0x3F);
    out += ':';
    append_two_digits(out, d[0] & 0x3F);
}

void append_date_i(std::string& out, std::span<const std::uint8_t> d) {
    out += kWeekdays[d[2] >> 5];
    append_date_g(out, d[3], d[4]);
    out += ' ';
    append_time_j(out, d);
}

std::int64_t little_endian_signed(std::span<const std::uint8_t> d) {
    std::uint64_t v = 0;
    for (std::size_t i = d.size(); i-- > 0;) {
        v = (v << 8) | d[i];
    }
    if (!d.empty() && d.size() < 8 && (d.back() & 0x80) != 0) {
        v |= ~std::uint64_t{0} << (8 * d.size());
    }
    return static_cast<std::int64_t>(v);
}

// Digit pairs, least significant byte first; a most significant byte of F0 or above marks a
// negative number.
double bcd_value(std::span<const std::uint8_t> d) {
    std::int64_t value = 0;
    bool negative = false;
    for (std::size_t i = d.size(); i-- > 0;) {
        int high = d[i] >> 4;
        if (i + 1 == d.size() && d[i] >= 0xF0) {
            negative = true;
            high = 0;
        }
        value = value * 100 + high * 10 + (d[i] & 0x0F);
    }
    return static_cast<double>(negative ? -value : value);
}

// Meters send digits A to E (and F anywhere but as the sign) as placeholders of an error state,
// not as a number.
bool bcd_is_decimal(std::span<const std::uint8_t> d) {
    for (std::size_t i = 0; i < d.size(); ++i) {
        const bool sign_place = i + 1 == d.size() && d[i] >= 0xF0;
        if ((!sign_place && (d[i] >> 4) > 9) || (d[i] & 0x0F) > 9) {
            return false;
        }
    }
    return true;
}

// The digits as sent, most significant first, marked as not a number.
void append_invalid_bcd(std::string& out, std::span<const std::uint8_t> d,
                        std::string_view invalid_text) {
    for (std::size_t i = d.size(); i-- > 0;) {
        out += kHexDigits[d[i] >> 4];
        out += kHexDigits[d[i] & 0x0F];
    }
    append_invalid(out, invalid_text);
}

// Kind of a variable-length data field, from its length byte.
struct VariableField {
    std::size_t length = 0;
    std::string text;
    bool reserved = false;  // a length byte of no defined meaning: where the data ends is unknown
};

VariableField make_variable_field(std::uint8_t l) {
    if (l <= 0xBF) {
        return {l, "Variable Length - ASCII String with " + std::to_string(l) + "characters"};
    }
    if (l <= 0xCF) {
        return {std::size_t(l - 0xC0), "Variable Length - Positive BCD Number with " +
                                           std::to_string(2 * (l - 0xC0)) + " digits"};
    }
    if (l <= 0xDF) {
        return {std::size_t(l - 0xD0), "Variable Length - Negative BCD Number with " +
                                           std::to_string(2 * (l - 0xD0)) + " digits"};
    }
    if (l <= 0xEF) {
        return {std::size_t(l - 0xE0),
                "Variable Length - Binary Number with " + std::to_string(l - 0xE0) + " Bytes"};
    }
    // Long binary numbers: F0 to F4 hold 16 to 32 bytes in steps of four, F5 48 and F6 64.
    if (l <= 0xF6) {
        const std::size_t length = l <= 0xF4 ? 4u * (l - 0xECu) : l == 0xF5 ? 48u : 64u;
        return {length,
                "Variable Length - Binary Number with " + std::to_string(length) + " Bytes"};
    }
    return {0, "Variable Length - Reserved", true};
}

// All 256 kinds, built once: records keep views of these texts.
const VariableField& variable_field(std::uint8_t l) {
    static const auto kFields = [] {
        std::array<VariableField, 256> fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fields[i] = make_variable_field(static_cast<std::uint8_t>(i));
        }
        return fields;
    }();
    return kFields[l];
}

double numeric_value(std::uint8_t code, std::optional<std::uint8_t> lvar,
                     std::span<const std::uint8_t> d) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
            return static_cast<double>(little_endian_signed(d));
        case 5: {
            std::uint32_t bits = 0;
            for (std::size_t i = 4; i-- > 0;) {
                bits = (bits << 8) | d[i];
            }
            return static_cast<double>(std::bit_cast<float>(bits));
        }
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
            return bcd_value(d);
        case kCodeVariable:
            if (lvar && *lvar >= 0xC0 && *lvar <= 0xC9) {
                return bcd_value(d);
            }
            if (lvar && *lvar >= 0xD0 && *lvar <= 0xD9) {
                return -bcd_value(d);
            }
            return 0;
        default:
            return 0;
    }
}

// Powers of ten that a double holds exactly: the same numbers as std::pow gives, without its cost
// on every record.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double power_of_ten(int n) {
    return n < static_cast<int>(kPowersOfTen.size()) ? kPowersOfTen[static_cast<std::size_t>(n)]
                                                     : std::pow(10.0, n);
}

double scale(double value, int exponent) {
    // Dividing by an exact power of ten keeps decimal results such as 0.01 exact after rounding.
    return exponent < 0 ? value / power_of_ten(-exponent) : value * power_of_ten(exponent);
}

// What the VIF and its VIFEs say about a record besides its description.
struct Meaning {
    int exponent = 0;
    bool date_vife = false;
};

// Fills the record's description and indices.
Meaning interpret_vif(TVariable_MBus& rec, std::uint8_t vif, std::span<const std::uint8_t> vifes,
                      const DecodeOptions& options) {
    Meaning m;
    std::string& description = rec.Desc_Type_Data;
    const std::uint8_t low = vif & 0x7F;
    std::size_t loop_start = 0;
    rec.PrinVIFE = vifes.empty() ? 0 : vifes[0];
    // After a manufacturer-specific VIF, or a VIFE 7F, the VIFEs are the manufacturer's own codes.
    bool manufacturer_vifes = low == 0x7F;
    bool named_manufacturer_vifes = false;
    if (low == 0x7D || low == 0x7B) {
        rec.casovif = low == 0x7D ? kVifFirstExtension : kVifSecondExtension;
        rec.type_data = kTypeDataInVife;
        description = "Reserved";
        if (!vifes.empty()) {
            rec.vifvalue = vifes[0];
            const VifRow* row =
                low == 0x7D ? First_Extension_Row(vifes[0]) : Second_Extension_Row(vifes[0]);
            if (row != nullptr) {
                description = row->Text(vifes[0] & 0x7F);
                rec.Type_Data_Vife = row->vife_index;
                m.exponent = row->Exponent(vifes[0] & 0x7F);
            }
            loop_start = 1;
        }
    } else {
        const VifRow* row = Primary_Vif_Row(low);
        description = row->Text(low);
        rec.type_data = row->type_index;
        m.exponent = row->Exponent(low);
        if (low == 0x7C) {
            rec.casovif = kVifPlainText;
        } else if (low == 0x7F) {
            rec.casovif = kVifManufacturer;
        } else {
            rec.casovif = kVifPrimary;
            rec.vifvalue = vif;
        }
    }
    for (std::size_t i = loop_start; i < vifes.size(); ++i) {
        const std::uint8_t code = vifes[i] & 0x7F;
        const VifeRow* entry = Vife_Row(code);
        if (manufacturer_vifes) {
            // A standard meaning would be a guess: named as the manufacturer's, with their codes
            // so that records told apart by them stay apart. The VIFE index stays as it was given,
            // since it identifies the record in network files written before.
            if (!named_manufacturer_vifes) {
                description += " - ";
                description += options.manufacturer_vifes_text;
                named_manufacturer_vifes = true;
            }
            description += ' ';
            append_hex_byte(description, vifes[i]);
            if (entry != nullptr && entry->effect == VifeEffect::Combinable) {
                if (i + 1 < vifes.size()) {
                    description += ' ';
                    append_hex_byte(description, vifes[++i]);
                }
            } else if (entry != nullptr && rec.Type_Data_Vife == 0) {
                rec.Type_Data_Vife = entry->row.Vife_Index(code);
            }
            continue;
        }
        manufacturer_vifes = code == 0x7F;
        if (entry == nullptr) {
            description = " - Reserved";
            continue;
        }
        if (entry->effect == VifeEffect::Combinable) {
            if (i + 1 < vifes.size()) {
                const auto text = Combinable_Vife_Text(vifes[++i]);
                if (text.empty()) {
                    description = " - Reserved";
                } else {
                    description += text;
                }
            }
            continue;
        }
        description += entry->row.Text(code);
        if (rec.Type_Data_Vife == 0) {
            rec.Type_Data_Vife = entry->row.Vife_Index(code);
        }
        if (entry->effect == VifeEffect::Scale) {
            m.exponent += entry->row.Exponent(code);
        } else if (entry->effect == VifeEffect::Date) {
            m.date_vife = true;
        }
    }
    return m;
}

// Time point records name their data type in the description and show the value as a date or
// time; false for a data-field code without a time-point form.
bool time_point(TVariable_MBus& rec, std::uint8_t code, std::span<const std::uint8_t> d,
                std::string_view invalid_text) {
    std::string_view name;
    switch (code) {
        case 2:
            name = "Time Point Date (Type G)";
            append_date_g(rec.ValueStr, d[0], d[1]);
            break;
        case 4:
            name = "Time Point Date and Time (Type F)";
            append_date_f(rec.ValueStr, d, invalid_text);
            break;
        case 3:
            name = "Time Point Extended Time Point (Type J)";
            append_time_j(rec.ValueStr, d);
            break;
        case 6:
            name = "Time Point Extended Date and Time Point (Type I)";
            append_date_i(rec.ValueStr, d);
            break;
        default:
            return false;
    }
    // The type's name replaces the generic "Time Point" ahead of any VIFE texts.
    constexpr std::string_view kGeneric = "Time Point";
    if (rec.Desc_Type_Data.starts_with(kGeneric)) {
        rec.Desc_Type_Data.replace(0, kGeneric.size(), name);
    }
    return true;
}

void fill_record(TVariable_MBus& rec, std::uint8_t vif, std::span<const std::uint8_t> vifes,
                 std::optional<std::uint8_t> lvar, std::span<const std::uint8_t> d,
                 const DecodeOptions& options) {
    const std::uint8_t code = rec.dimension;
    rec.nbyte = static_cast<std::int32_t>(d.size());
    std::array<std::uint8_t, 8> first{};
    std::copy_n(d.begin(), std::min<std::size_t>(8, d.size()), first.begin());
    rec.dato_A = static_cast<std::int32_t>(little_endian_signed(std::span(first).first(4)));
    rec.dato_B = static_cast<std::int32_t>(little_endian_signed(std::span(first).subspan(4)));
    rec.totdati.resize(2 * d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        rec.totdati[2 * i] = kHexDigits[d[i] >> 4];
        rec.totdati[2 * i + 1] = kHexDigits[d[i] & 0x0F];
    }
    rec.FunctionFieldStr = kFunctionTexts[rec.function_fild & 3];
    rec.DataFieldStr = lvar ? std::string_view(variable_field(*lvar).text) : kDataFields[code].text;
    rec.Is_BCD = (code >= 9 && code <= 12) || code == 14;

    const Meaning m = interpret_vif(rec, vif, vifes, options);
    if (rec.casovif == kVifPrimary && rec.type_data == kTypeTimePoint &&
        time_point(rec, code, d, options.invalid_text)) {
        return;
    }
    const bool bcd =
        rec.Is_BCD ||
        (lvar && ((*lvar >= 0xC0 && *lvar <= 0xC9) || (*lvar >= 0xD0 && *lvar <= 0xD9)));
    if (m.date_vife && code == 2) {
        append_date_g(rec.ValueStr, d[0], d[1]);
    } else if (m.date_vife && code == 4) {
        append_date_f(rec.ValueStr, d, options.invalid_text);
    } else if (lvar && *lvar <= 0xBF) {
        // A text data field, whatever the VIF: its characters are sent last first, like the
        // plain-text VIF's unit.
        rec.ValueStr.assign(d.rbegin(), d.rend());
    } else if (bcd && !bcd_is_decimal(d)) {
        append_invalid_bcd(rec.ValueStr, d, options.invalid_text);
    } else {
        Append_Value(rec.ValueStr, scale(numeric_value(code, lvar, d), m.exponent),
                     options.decimal_separator);
    }
}

// Wireless telegrams keep their idle fillers as records that are not real records. Built in
// place: an encrypted telegram is padded with them up to its last block.
void append_idle_filler(std::vector<TVariable_MBus>& list) {
    TVariable_MBus& rec = list.emplace_back();
    append_hex_byte(rec.DIF, 0x2F);
    rec.dimension = 0x0F;
    rec.function_fild = 2;
    rec.FunctionFieldStr = kFunctionTexts[2];
    rec.DataFieldStr = kDataFields[0x0F].text;
    rec.Real_Wireless_Var = false;
}

}  // namespace

TVariable_MBus::TVariable_MBus() noexcept = default;

bool Decode_Records(std::vector<TVariable_MBus>& list, std::span<const std::uint8_t> data,
                    const DecodeOptions& options) {
    // A record takes at least a DIF, a VIF and a few data bytes: room for most telegrams at once.
    list.reserve(list.size() + data.size() / 4 + 1);
    std::size_t pos = 0;
    const auto available = [&](std::size_t n) { return n <= data.size() - pos; };
    while (pos < data.size()) {
        const std::uint8_t dif = data[pos++];
        if (dif == 0x0F) {
            return true;
        }
        if (dif == 0x1F) {
            return false;
        }
        if (dif == 0x2F) {
            if (options.wireless) {
                append_idle_filler(list);
            }
            continue;
        }
        if ((dif & 0x0F) == 0x0F) {
            if (dif <= 0x7F) {
                return true;
            }
            continue;
        }

        // Built in place; a record cut short is taken back before returning.
        TVariable_MBus& rec = list.emplace_back();
        const auto cut_short = [&] {
            list.pop_back();
            return true;
        };
        append_hex_byte(rec.DIF, dif);
        rec.dimension = dif & 0x0F;
        rec.function_fild = (dif >> 4) & 0x03;
        std::uint64_t storage = (dif >> 6) & 0x01;
        std::uint32_t tariff = 0;
        std::uint32_t unit = 0;
        std::array<std::uint8_t, kMaxExtensions> difes{};
        for (bool more = (dif & 0x80) != 0; more;) {
            if (rec.numdife == kMaxExtensions || !available(1)) {
                return cut_short();
            }
            const std::uint8_t dife = data[pos++];
            const int n = rec.numdife++;
            difes[static_cast<std::size_t>(n)] = dife;
            storage |= std::uint64_t{dife & 0x0Fu} << (1 + 4 * n);
            tariff |= ((dife >> 4) & 0x03u) << (2 * n);
            unit |= ((dife >> 6) & 0x01u) << n;
            more = (dife & 0x80) != 0;
        }
        assign_hex_list(rec.DIFE, std::span(difes).first(static_cast<std::size_t>(rec.numdife)));
        rec.storage_number = static_cast<std::int64_t>(storage);
        rec.tarif = tariff;
        rec.device = static_cast<std::uint16_t>(unit);

        if (!available(1)) {
            return cut_short();
        }
        const std::uint8_t vif = data[pos++];
        rec.VIF = vif;
        if ((vif & 0x7F) == 0x7C) {
            if (!available(1)) {
                return cut_short();
            }
            const std::size_t length = data[pos++];
            if (!available(length)) {
                return cut_short();
            }
            // The unit text is sent last character first.
            rec.VIF_ASCII.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                 data.begin() + static_cast<std::ptrdiff_t>(pos + length));
            std::reverse(rec.VIF_ASCII.begin(), rec.VIF_ASCII.end());
            pos += length;
        }
        std::array<std::uint8_t, kMaxExtensions> vifes{};
        for (bool more = (vif & 0x80) != 0; more;) {
            if (rec.numvife == kMaxExtensions || !available(1)) {
                return cut_short();
            }
            const std::uint8_t vife = data[pos++];
            vifes[static_cast<std::size_t>(rec.numvife++)] = vife;
            more = (vife & 0x80) != 0;
        }
        assign_hex_list(rec.VIFE, std::span(vifes).first(static_cast<std::size_t>(rec.numvife)));
        if ((vif & 0x7F) == 0x7E || rec.dimension == kCodeSelection) {
            return cut_short();
        }

        std::optional<std::uint8_t> lvar;
        std::size_t length = static_cast<std::size_t>(kDataFields[rec.dimension].length);
        if (rec.dimension == kCodeVariable) {
            if (!available(1)) {
                return cut_short();
            }
            lvar = data[pos++];
            if (variable_field(*lvar).reserved) {
                // The data's length is unknown: nothing after it can be read as records.
                return cut_short();
            }
            length = variable_field(*lvar).length;
        }
        if (!available(length)) {
            return cut_short();
        }
        fill_record(rec, vif, std::span(vifes).first(static_cast<std::size_t>(rec.numvife)), lvar,
                    data.subspan(pos, length), options);
        pos += length;
    }
    return true;
}

namespace {

// A unit of the fixed data structure as the quantity of a primary VIF, so that it reads like the
// same quantity of a variable data record: the VIF (scale 10^0) and the power of ten of the unit.
struct FixedUnit {
    std::uint8_t vif;
    int exponent;
};

constexpr std::uint8_t kNoVif = 0x6F;  // no quantity: the bare counter
constexpr std::uint8_t kSameButHistoric = 0x3E;

FixedUnit fixed_unit(std::uint8_t code) {
    // Units in threes (x1, x10, x100) from 02 to 37: the VIF and the exponent of each three.
    static constexpr std::array<FixedUnit, 18> kThrees = {{
        {0x03, 0},   // Wh
        {0x03, 3},   // kWh
        {0x03, 6},   // MWh
        {0x08, 3},   // kJ
        {0x08, 6},   // MJ
        {0x08, 9},   // GJ
        {0x2B, 0},   // W
        {0x2B, 3},   // kW
        {0x2B, 6},   // MW
        {0x30, 3},   // kJ/h
        {0x30, 6},   // MJ/h
        {0x30, 9},   // GJ/h
        {0x16, -6},  // ml
        {0x16, -3},  // l
        {0x16, 0},   // m3
        {0x3E, -6},  // ml/h
        {0x3E, -3},  // l/h
        {0x3E, 0},   // m3/h
    }};
    if (code >= 0x02 && code <= 0x37) {
        const FixedUnit& three = kThrees[static_cast<std::size_t>((code - 0x02) / 3)];
        return {three.vif, three.exponent + (code - 0x02) % 3};
    }
    if (code == 0x39) {
        return {0x6E, 0};  // units for heat cost allocators
    }
    // Times, dates, thousandths of a degree of an unnamed temperature, no unit, reserved.
    return {kNoVif, 0};
}

}  // namespace

void Decode_Fixed_Counters(std::vector<TVariable_MBus>& list, std::uint8_t status,
                           std::span<const std::uint8_t, 2> medium_unit,
                           std::span<const std::uint8_t, 8> counters,
                           const DecodeOptions& options) {
    // Status bit 7: the counters are binary, else BCD; bit 6: they were stored at a fixed date.
    const bool binary = (status & 0x80) != 0;
    const std::int64_t stored = (status >> 6) & 0x01;
    const std::uint8_t unit1 = medium_unit[0] & 0x3F;
    const std::uint8_t unit2 = medium_unit[1] & 0x3F;
    for (std::size_t n = 0; n < 2; ++n) {
        const auto d = counters.subspan(4 * n, 4);
        // Counter 2 may be counter 1's quantity at an earlier date.
        const bool historic = n == 1 && unit2 == kSameButHistoric;
        const FixedUnit unit = fixed_unit(n == 0 || historic ? unit1 : unit2);
        TVariable_MBus& rec = list.emplace_back();
        rec.dimension = binary ? 4 : 12;
        rec.DataFieldStr = kDataFields[rec.dimension].text;
        rec.FunctionFieldStr = kFunctionTexts[0];
        rec.Is_BCD = !binary;
        rec.storage_number = historic ? 1 : stored;
        rec.nbyte = 4;
        rec.dato_A = static_cast<std::int32_t>(little_endian_signed(d));
        rec.totdati.resize(8);
        for (std::size_t i = 0; i < d.size(); ++i) {
            rec.totdati[2 * i] = kHexDigits[d[i] >> 4];
            rec.totdati[2 * i + 1] = kHexDigits[d[i] & 0x0F];
        }
        const VifRow* row = Primary_Vif_Row(unit.vif);
        rec.Desc_Type_Data = row->Text(unit.vif);
        rec.type_data = row->type_index;
        if (binary || bcd_is_decimal(d)) {
            const double value =
                binary ? static_cast<double>(little_endian_signed(d)) : bcd_value(d);
            Append_Value(rec.ValueStr, scale(value, unit.exponent), options.decimal_separator);
        } else {
            append_invalid_bcd(rec.ValueStr, d, options.invalid_text);
        }
    }
}

std::uint8_t Fixed_Medium(std::span<const std::uint8_t, 2> medium_unit) {
    return static_cast<std::uint8_t>((medium_unit[0] >> 6) | ((medium_unit[1] >> 6) << 2));
}

std::string Medium_Text(std::uint8_t medium) {
    static constexpr std::array<std::string_view, 16> kLow = {"Other",
                                                              "Oil",
                                                              "Electricity",
                                                              "Gas",
                                                              "Heat (outlet)",
                                                              "Steam",
                                                              "Hot Water",
                                                              "Water",
                                                              "Heat Cost Allocator.",
                                                              "Compressed Air",
                                                              "Cooling load meter (outlet)",
                                                              "Cooling load meter (inlet)",
                                                              "Heat (inlet) ",
                                                              "Heat/Cooling load meter",
                                                              "Bus/System",
                                                              "Unknown Medium"};
    static constexpr std::array<std::string_view, 4> kHigh = {"Cold Water", "Dual Water",
                                                              "Pressure", "A/D Converter"};
    if (medium < kLow.size()) {
        return std::string(kLow[medium]);
    }
    if (medium >= 0x16 && medium <= 0x19) {
        return std::string(kHigh[medium - 0x16u]);
    }
    return "Other";
}

std::string Manufacturer_Letters(std::uint16_t code) {
    std::string letters;
    for (const int part : {code / 1024, (code / 32) % 32, code % 32}) {
        const int c = 64 + part;
        letters += (c >= 'A' && c <= 'Z') ? static_cast<char>(c) : '?';
    }
    return letters;
}

std::string Format_Value(double value, char decimal_separator) {
    std::string text;
    Append_Value(text, value, decimal_separator);
    return text;
}

namespace {

// Significant digits of a scientific text, trailing zeros dropped, and its power of ten.
struct Decimal {
    char digits[24];
    std::size_t count = 0;
    int exponent = 0;
};

Decimal scientific(double value, std::optional<int> precision) {
    char buf[64];
    const auto result =
        precision
            ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, *precision)
            : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    Decimal d;
    const char* p = buf;
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && d.count < sizeof d.digits) {
            d.digits[d.count++] = *p;
        }
    }
    if (p != result.ptr) {
        ++p;
        std::from_chars(p + (*p == '+' ? 1 : 0), result.ptr, d.exponent);
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    return d;
}

}  // namespace

void Append_Value(std::string& out, double value, char decimal_separator) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    // The value rounded to 15 significant digits. When the shortest text that reads back as the
    // same double has no more digits, rounding the exact value to 15 digits gives those digits:
    // a normal double lies within half its step of that text, less than half a step of the 15th
    // digit. Longer texts, and subnormal numbers with their coarse steps, take the exact rounding.
    Decimal d = scientific(value, std::nullopt);
    if (d.count > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
        d = scientific(value, 14);
    }
    // Put together in one buffer: at most a sign, 15 digits, a separator, five leading zeros
    // and an exponent.
    char text[48];
    std::size_t n = 0;
    const auto put = [&](char c) { text[n++] = c; };
    const auto put_digits = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            put(d.digits[i]);
        }
    };
    if (value < 0) {
        put('-');
    }
    if (d.exponent >= -5 && d.exponent < 15) {
        // Fixed form with the last of the 15 digits at the same place as in the scientific one.
        if (d.exponent < 0) {
            put('0');
            put(decimal_separator);
            for (int i = -1; i > d.exponent; --i) {
                put('0');
            }
            put_digits(0, d.count);
        } else {
            const auto whole = static_cast<std::size_t>(d.exponent) + 1;
            put_digits(0, std::min(whole, d.count));
            for (std::size_t i = d.count; i < whole; ++i) {
                put('0');
            }
            if (d.count > whole) {
                put(decimal_separator);
                put_digits(whole, d.count);
            }
        }
        out.append(text, n);
        return;
    }
    put(d.digits[0]);
    if (d.count > 1) {
        put(decimal_separator);
        put_digits(1, d.count);
    }
    put('E');
    const auto end = std::to_chars(text + n, text + sizeof text, d.exponent).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace core::mbus
