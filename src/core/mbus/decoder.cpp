#include "mbus/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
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

std::string hex2(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

std::string two_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Type G date: day, month and the year split over both bytes.
std::string date_g(std::uint8_t b0, std::uint8_t b1) {
    const int day = b0 & 0x1F;
    const int month = b1 & 0x0F;
    const int year = ((b0 >> 5) & 0x07) | ((b1 >> 4) << 3);
    return two_digits(day) + "/" + two_digits(month) + "/" + two_digits(year);
}

std::string time_hm(std::uint8_t minute, std::uint8_t hour) {
    return two_digits(hour & 0x1F) + ":" + two_digits(minute & 0x3F);
}

std::string date_f(std::span<const std::uint8_t> d) {
    return date_g(d[2], d[3]) + " " + time_hm(d[0], d[1]);
}

std::string time_j(std::span<const std::uint8_t> d) {
    return two_digits(d[2] & 0x1F) + ":" + two_digits(d[1] & 0x3F) + ":" + two_digits(d[0] & 0x3F);
}

std::string date_i(std::span<const std::uint8_t> d) {
    return std::string(kWeekdays[d[2] >> 5]) + date_g(d[3], d[4]) + " " + time_j(d);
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

// Kind of a variable-length data field, from its length byte.
struct VariableField {
    std::size_t length = 0;
    std::string text;
};

VariableField variable_field(std::uint8_t l) {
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
    if (l <= 0xFA) {
        return {std::size_t(l - 0xF0), "Variable Length - Floating Point Number with " +
                                           std::to_string(l - 0xF0) + " Bytes"};
    }
    return {0, "Variable Length - Reserved"};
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

double scale(double value, int exponent) {
    // Dividing by an exact power of ten keeps decimal results such as 0.01 exact after rounding.
    return exponent < 0 ? value / std::pow(10.0, -exponent) : value * std::pow(10.0, exponent);
}

// What the VIF and its VIFEs say about a record.
struct Meaning {
    std::string description;
    int exponent = 0;
    bool date_vife = false;
};

Meaning interpret_vif(TVariable_MBus& rec, std::uint8_t vif, std::span<const std::uint8_t> vifes) {
    Meaning m;
    const std::uint8_t low = vif & 0x7F;
    std::size_t loop_start = 0;
    rec.PrinVIFE = vifes.empty() ? 0 : vifes[0];
    if (low == 0x7D || low == 0x7B) {
        rec.casovif = low == 0x7D ? kVifFirstExtension : kVifSecondExtension;
        rec.type_data = kTypeDataInVife;
        m.description = "Reserved";
        if (!vifes.empty()) {
            rec.vifvalue = vifes[0];
            const VifRow* row =
                low == 0x7D ? First_Extension_Row(vifes[0]) : Second_Extension_Row(vifes[0]);
            if (row != nullptr) {
                m.description = row->Text(vifes[0] & 0x7F);
                rec.Type_Data_Vife = row->vife_index;
                m.exponent = row->Exponent(vifes[0] & 0x7F);
            }
            loop_start = 1;
        }
    } else {
        const VifRow* row = Primary_Vif_Row(low);
        m.description = row->Text(low);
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
        if (entry == nullptr) {
            m.description = " - Reserved";
            continue;
        }
        if (entry->effect == VifeEffect::Combinable) {
            if (i + 1 < vifes.size()) {
                const auto text = Combinable_Vife_Text(vifes[++i]);
                if (text.empty()) {
                    m.description = " - Reserved";
                } else {
                    m.description += text;
                }
            }
            continue;
        }
        m.description += entry->row.Text(code);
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

// Time point records name their data type in the description.
std::optional<std::pair<std::string_view, std::string>> time_point(
    std::uint8_t code, std::span<const std::uint8_t> d) {
    switch (code) {
        case 2:
            return std::pair{std::string_view("Time Point Date (Type G)"), date_g(d[0], d[1])};
        case 4:
            return std::pair{std::string_view("Time Point Date and Time (Type F)"), date_f(d)};
        case 3:
            return std::pair{std::string_view("Time Point Extended Time Point (Type J)"),
                             time_j(d)};
        case 6:
            return std::pair{std::string_view("Time Point Extended Date and Time Point (Type I)"),
                             date_i(d)};
        default:
            return std::nullopt;
    }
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
    for (auto b : d) {
        rec.totdati += hex2(b);
    }
    rec.FunctionFieldStr = kFunctionTexts[rec.function_fild & 3];
    rec.DataFieldStr = lvar ? variable_field(*lvar).text : std::string(kDataFields[code].text);
    rec.Is_BCD = (code >= 9 && code <= 12) || code == 14;

    Meaning m = interpret_vif(rec, vif, vifes);
    const double raw = numeric_value(code, lvar, d);
    const auto tp = rec.casovif == kVifPrimary && rec.type_data == kTypeTimePoint
                        ? time_point(code, d)
                        : std::nullopt;
    if (tp) {
        // The type's name replaces the generic "Time Point" ahead of any VIFE texts.
        constexpr std::string_view kGeneric = "Time Point";
        if (m.description.starts_with(kGeneric)) {
            m.description.replace(0, kGeneric.size(), tp->first);
        }
        rec.ValueStr = tp->second;
    } else if (m.date_vife && code == 2) {
        rec.ValueStr = date_g(d[0], d[1]);
    } else if (m.date_vife && code == 4) {
        rec.ValueStr = date_f(d);
    } else if (rec.casovif == kVifPlainText && lvar && *lvar <= 0xBF) {
        // Only a text data field reads as characters; a number keeps its numeric value.
        rec.ValueStr.assign(d.begin(), d.end());
    } else {
        rec.ValueStr = Format_Value(scale(raw, m.exponent), options.decimal_separator);
    }
    rec.Desc_Type_Data = std::move(m.description);
}

TVariable_MBus idle_filler() {
    TVariable_MBus rec;
    rec.DIF = "$2F";
    rec.dimension = 0x0F;
    rec.function_fild = 2;
    rec.FunctionFieldStr = kFunctionTexts[2];
    rec.DataFieldStr = kDataFields[0x0F].text;
    rec.Real_Wireless_Var = false;
    return rec;
}

}  // namespace

bool Decode_Records(std::vector<TVariable_MBus>& list, std::span<const std::uint8_t> data,
                    const DecodeOptions& options) {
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
                list.push_back(idle_filler());
            }
            continue;
        }
        if ((dif & 0x0F) == 0x0F) {
            if (dif <= 0x7F) {
                return true;
            }
            continue;
        }

        TVariable_MBus rec;
        rec.DIF = "$" + hex2(dif);
        rec.dimension = dif & 0x0F;
        rec.function_fild = (dif >> 4) & 0x03;
        std::uint64_t storage = (dif >> 6) & 0x01;
        std::uint32_t tariff = 0;
        std::uint32_t unit = 0;
        for (bool more = (dif & 0x80) != 0; more;) {
            if (rec.numdife == kMaxExtensions || !available(1)) {
                return true;
            }
            const std::uint8_t dife = data[pos++];
            const int n = rec.numdife++;
            storage |= std::uint64_t{dife & 0x0Fu} << (1 + 4 * n);
            tariff |= ((dife >> 4) & 0x03u) << (2 * n);
            unit |= ((dife >> 6) & 0x01u) << n;
            rec.DIFE += "$" + hex2(dife) + " ";
            more = (dife & 0x80) != 0;
        }
        rec.storage_number = static_cast<std::int64_t>(storage);
        rec.tarif = tariff;
        rec.device = static_cast<std::uint16_t>(unit);

        if (!available(1)) {
            return true;
        }
        const std::uint8_t vif = data[pos++];
        rec.VIF = vif;
        if ((vif & 0x7F) == 0x7C) {
            if (!available(1)) {
                return true;
            }
            const std::size_t length = data[pos++];
            if (!available(length)) {
                return true;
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
                return true;
            }
            const std::uint8_t vife = data[pos++];
            vifes[static_cast<std::size_t>(rec.numvife++)] = vife;
            rec.VIFE += "$" + hex2(vife) + " ";
            more = (vife & 0x80) != 0;
        }
        if ((vif & 0x7F) == 0x7E || rec.dimension == kCodeSelection) {
            return true;
        }

        std::optional<std::uint8_t> lvar;
        std::size_t length = static_cast<std::size_t>(kDataFields[rec.dimension].length);
        if (rec.dimension == kCodeVariable) {
            if (!available(1)) {
                return true;
            }
            lvar = data[pos++];
            length = variable_field(*lvar).length;
        }
        if (!available(length)) {
            return true;
        }
        fill_record(rec, vif, std::span(vifes).first(static_cast<std::size_t>(rec.numvife)), lvar,
                    data.subspan(pos, length), options);
        pos += length;
        list.push_back(std::move(rec));
    }
    return true;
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
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const std::string_view sci(buf);
    const auto e_pos = sci.find('e');
    const int exponent = std::atoi(buf + e_pos + 1);
    std::string text;
    if (value == 0) {
        return "0";
    }
    if (exponent >= -5 && exponent < 15) {
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exponent), value);
        text = buf;
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') {
                text.pop_back();
            }
        }
    } else {
        std::string mantissa(sci.substr(0, e_pos));
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') {
            mantissa.pop_back();
        }
        text = mantissa + "E" + std::to_string(exponent);
    }
    std::replace(text.begin(), text.end(), '.', decimal_separator);
    return text;
}

}  // namespace core::mbus
