/*
 * Holds the M-Bus value-information tables used to describe records: the primary VIF table, the
 * two extension tables reached through VIF FD and FB, and the VIFE table. Each row covers codes lo
 * to hi with its texts, a type index into the editor's type list, a VIFE list index, and a mask
 * and offset that give the power of ten. The tables are built on first use as function statics and
 * turned into 128-slot pointer arrays. Each public lookup masks off bit 7 and reads one slot,
 * getting null for a code no row covers.
 */
#include "mbus/vif_tables.h"

#include <array>

namespace core::mbus {

namespace {

using Texts = std::vector<std::string>;

// The four texts of a row whose last two bits pick the time unit.
Texts by_unit(const std::string& prefix, const std::array<const char*, 4>& units) {
    // E.g. "On Time " with kSecToDay gives four texts, from "On Time Seconds" to "On Time Days".
    Texts texts;
    for (const char* unit : units) {
        texts.push_back(prefix + unit);
    }
    return texts;
}

// kSecToDayS serves the extension rows, whose texts read Second(s) rather than Seconds.
// kHourToYear serves the cumulation and battery durations.
const std::array<const char*, 4> kSecToDay = {"Seconds", "Minutes", "Hours", "Days"};
const std::array<const char*, 4> kSecToDayS = {"Second(s)", "Minute(s)", "Hour(s)", "Day(s)"};
const std::array<const char*, 4> kHourToYear = {"Hour(s)", "Day(s)", "Month(s)", "Year(s)"};

// lo and hi bound the codes inclusively. mask and offset default to 0, which gives power 0 for
// unscaled rows such as the time rows. Rows built here never set the per-code flag; only vife()
// does.
VifRow row(std::uint8_t lo, std::uint8_t hi, Texts texts, std::int16_t type, std::int16_t vife,
           std::uint8_t mask = 0, std::int8_t offset = 0) {
    return VifRow{lo, hi, std::move(texts), type, vife, mask, offset, false};
}

// Primary VIF table: description, type index and power of ten.
const std::vector<VifRow>& primary_table() {
    // type indexes the editor's type-of-data list (0 Energy Wh up to 25 Bus Address, 19 for types
    // named by the VIFE), or is -1 where none fits. The power of ten is (code & mask) + offset,
    // the rule the VIFE correction-factor loop writes into its texts. Code 0x03 of the Wh row
    // gives 3 - 3 = 0, plain Wh; Flow Temperature 0x5A gives 2 - 3 = -1, tenths of a degree.
    static const std::vector<VifRow> table = {
        row(0x00, 0x07, {"Energy Wh"}, 0, 0, 7, -3),
        row(0x08, 0x0F, {"Energy J"}, 1, 0, 7, 0),
        row(0x10, 0x17, {"Volume m3"}, 2, 0, 7, -6),
        row(0x18, 0x1F, {"Mass kg"}, 3, 0, 7, -3),
        row(0x20, 0x23, by_unit("On Time ", kSecToDay), 4, 0),
        row(0x24, 0x27, by_unit("Operating Time ", kSecToDay), 5, 0),
        row(0x28, 0x2F, {"Power W"}, 6, 0, 7, -3),
        row(0x30, 0x37, {"Power J/h"}, 7, 0, 7, 0),
        row(0x38, 0x3F, {"Volume Flow m3/h"}, 8, 0, 7, -6),
        row(0x40, 0x47, {"Volume Flow ext. m3/min"}, 9, 0, 7, -7),
        row(0x48, 0x4F, {"Volume Flow ext. m3/s"}, 10, 0, 7, -9),
        row(0x50, 0x57, {"Mass Flow kg/h"}, 11, 0, 7, -3),
        row(0x58, 0x5B, {"Flow Temperature °C"}, 12, 0, 3, -3),
        row(0x5C, 0x5F, {"Return Temperature °C"}, 13, 0, 3, -3),
        row(0x60, 0x63, {"Temperature Difference K"}, 14, 0, 3, -3),
        row(0x64, 0x67, {"External Temperature °C"}, 15, 0, 3, -3),
        row(0x68, 0x6B, {"Pressure bar"}, 16, 0, 3, -3),
        row(0x6C, 0x6D, {"Time Point"}, 20, 0),
        row(0x6E, 0x6E, {"Units for H.C.A."}, 22, 0),
        row(0x6F, 0x6F, {""}, -1, 0),
        row(0x70, 0x73, by_unit("Averaging Duration ", kSecToDay), 17, 0),
        row(0x74, 0x77, by_unit("Actuality Duration ", kSecToDay), 18, 0),
        row(0x78, 0x78, {"Fabrication No"}, 23, 0),
        row(0x79, 0x79, {"Identification"}, 24, 0),
        row(0x7A, 0x7A, {"Bus Address"}, 25, 0),
        row(0x7B, 0x7B, {"Reserved"}, 19, 0),
        row(0x7C, 0x7C, {"Vif in following String"}, 21, 0),
        row(0x7D, 0x7D, {"Reserved"}, 19, 0),
        row(0x7E, 0x7E, {"Any VIF"}, -1, 0),
        row(0x7F, 0x7F, {"Manufacturer Specific"}, -1, 0),
    };
    return table;
}

// First extension table (VIF FD): the first VIFE picks the row; the type index is always 19.
const std::vector<VifRow>& first_extension_table() {
    // Codes 0x23 and 0x76 to 0x7F have no row here, so lookups of them return null. The volts row
    // spans sixteen decades: 0x4C gives (0x4C & 15) - 9 = 12 - 9 = 3, kilovolts.
    static const std::vector<VifRow> table = {
        row(0x00, 0x03, {"Credit of (currency units)"}, 19, 1, 3, -3),
        row(0x04, 0x07, {"Debit of (currency units)"}, 19, 2, 3, -3),
        row(0x08, 0x08, {"Unique message Identification"}, 19, 3),
        row(0x09, 0x09, {"Device Type"}, 19, 4),
        row(0x0A, 0x0A, {"Manufacturer"}, 19, 5),
        row(0x0B, 0x0B, {"Parameter Set Identification"}, 19, 6),
        row(0x0C, 0x0C, {"Model Version"}, 19, 7),
        row(0x0D, 0x0D, {"Hardware Version Number"}, 19, 8),
        row(0x0E, 0x0E, {"Metrology (Firmware) Version Number"}, 19, 9),
        row(0x0F, 0x0F, {"Other Software Version Number"}, 19, 10),
        row(0x10, 0x10, {"Customer LOcation"}, 19, 11),
        row(0x11, 0x11, {"Customer"}, 19, 12),
        row(0x12, 0x12, {"Access Code User"}, 19, 13),
        row(0x13, 0x13, {"Access Code Operator"}, 19, 14),
        row(0x14, 0x14, {"Access Code System Operator"}, 19, 15),
        row(0x15, 0x15, {"Access Code Developer"}, 19, 16),
        row(0x16, 0x16, {"Password"}, 19, 17),
        row(0x17, 0x17, {"Error Flag (Binary)"}, 19, 18),
        row(0x18, 0x18, {"Error Mask"}, 19, 19),
        row(0x19, 0x19, {"Security Key"}, 19, 126),
        row(0x1A, 0x1A, {"Digital Output (Binary)"}, 19, 20),
        row(0x1B, 0x1B, {"Digital Input (Binary)"}, 19, 21),
        row(0x1C, 0x1C, {"Baudrate [Baud]"}, 19, 22),
        row(0x1D, 0x1D, {"Responce Delay Time [Bit-Times]"}, 19, 23),
        row(0x1E, 0x1E, {"Retry"}, 19, 24),
        row(0x1F, 0x1F, {"Remote Control (Device Specific e.g. Gas Value)"}, 19, 127),
        row(0x20, 0x20, {"First Storage Number for Cyclic Storage"}, 19, 25),
        row(0x21, 0x21, {"Last Storage Number for Cyclic Storage"}, 19, 26),
        row(0x22, 0x22, {"Size of Storage Block"}, 19, 27),
        row(0x24, 0x27, by_unit("Storage Interval ", kSecToDayS), 19, 28),
        row(0x28, 0x28, {"Storage Interval Month(s)"}, 19, 29),
        row(0x29, 0x29, {"Storage Interval Year(s)"}, 19, 30),
        row(0x2A, 0x2A, {"Operator Specific Data"}, 19, 128),
        row(0x2B, 0x2B, {"Time Point Second (0 to 59)"}, 19, 129),
        row(0x2C, 0x2F, by_unit("Duration Since Last Readout ", kSecToDayS), 19, 31),
        row(0x30, 0x30, {"Start (Date/Time) of Tariff"}, 19, 32),
        row(0x31, 0x33,
            {"Duration of Tariff Minute(s)", "Duration of Tariff Hour(s)",
             "Duration of Tariff Day(s)"},
            19, 33),
        row(0x34, 0x37, by_unit("Period of Tariff ", kSecToDayS), 19, 34),
        row(0x38, 0x38, {"Period of Tariff Month(s)"}, 19, 35),
        row(0x39, 0x39, {"Period of Tariff Year(s)"}, 19, 36),
        row(0x3A, 0x3A, {"Dimensionless / No VIF"}, 19, 37),
        row(0x3B, 0x3B, {"Data Container for Wireless M-Bus Protocol"}, 19, 130),
        row(0x3C, 0x3F, by_unit("Period of Nominal Data Transmissions ", kSecToDayS), 19, 131),
        row(0x40, 0x4F, {"Electric Units Volts"}, 19, 38, 15, -9),
        row(0x50, 0x5F, {"Electric Units A"}, 19, 39, 15, -12),
        row(0x60, 0x60, {"Reset Counter"}, 19, 40),
        row(0x61, 0x61, {"Cumulation Counter"}, 19, 41),
        row(0x62, 0x62, {"Control Signal"}, 19, 42),
        row(0x63, 0x63, {"Day of Week"}, 19, 43),
        row(0x64, 0x64, {"Week Number"}, 19, 44),
        row(0x65, 0x65, {"Time Point of Day Change"}, 19, 45),
        row(0x66, 0x66, {"State of Parameter Activation"}, 19, 46),
        row(0x67, 0x67, {"Special Supplier Information"}, 19, 47),
        row(0x68, 0x6B, by_unit("Duration Since Last Cumulation ", kHourToYear), 19, 48),
        row(0x6C, 0x6F, by_unit("Operating Time Battery ", kHourToYear), 19, 49),
        row(0x70, 0x70, {"Date and Time of Battery Change"}, 19, 50),
        row(0x71, 0x71, {"RF Level Units: dBm"}, 19, 132),
        row(0x72, 0x72, {"Daylight Savings (Beginning, Ending, Deviation) Data Type K"}, 19, 133),
        row(0x73, 0x73, {"Listening Window Management Data Type L"}, 19, 134),
        row(0x74, 0x74, {"Remaining Battery Life Time (Days)"}, 19, 135),
        row(0x75, 0x75, {"Number Times the Meter Was Stopped"}, 19, 136),
    };
    return table;
}

// Second extension table (VIF FB).
const std::vector<VifRow>& second_extension_table() {
    // Rows leave gaps that find no row: 0x06-0x07, 0x0A-0x0B, 0x12-0x13, 0x1C-0x1F, 0x27,
    // 0x32-0x33, 0x38-0x57 and 0x68-0x6F. Mask 1 rows cover two decades: Energy MWh codes 0x00 and
    // 0x01 give exponents -1 and 0.
    static const std::vector<VifRow> table = {
        row(0x00, 0x01, {"Energy MWh"}, 19, 51, 1, -1),
        row(0x02, 0x03, {"Reactive Energy kVARh"}, 19, 137, 1, 0),
        row(0x04, 0x05, {"Apparent Energy kVAh"}, 19, 138, 1, 0),
        row(0x08, 0x09, {"Energy GJ"}, 19, 52, 1, -1),
        row(0x0C, 0x0F, {"Energy MCal"}, 19, 139, 3, -1),
        row(0x10, 0x11, {"Volume m3"}, 19, 53, 1, 2),
        row(0x14, 0x17, {"Reactive Power kVAR"}, 19, 140, 3, -3),
        row(0x18, 0x19, {"Volume t"}, 19, 54, 1, 2),
        row(0x1A, 0x1B, {"Relative Humidity %"}, 19, 141, 1, -1),
        row(0x20, 0x20, {"Volume Feet 3"}, 19, 142),
        row(0x21, 0x21, {"Volume 0,1 Feet 3"}, 19, 55),
        row(0x22, 0x22, {"Volume 0,1 American Gallon"}, 19, 56),
        row(0x23, 0x23, {"Volume 1 American Gallon"}, 19, 57),
        row(0x24, 0x24, {"Volume Flow 0,001 American Gallon/min"}, 19, 58),
        row(0x25, 0x25, {"Volume Flow 1 American Gallon/min"}, 19, 59),
        row(0x26, 0x26, {"Volume Flow 1 American Gallon/h"}, 19, 60),
        row(0x28, 0x29, {"Power MW"}, 19, 61, 1, -1),
        row(0x2A, 0x2A, {"Phase U-U (Volt. to Volt.)"}, 19, 143),
        row(0x2B, 0x2B, {"Phase U-I (Volt. to Current)"}, 19, 144),
        row(0x2C, 0x2F, {"Frequency Hz"}, 19, 145, 3, -3),
        row(0x30, 0x31, {"Power GJ/h"}, 19, 62, 1, -1),
        row(0x34, 0x37, {"Apparent Power kVA"}, 19, 146, 3, -3),
        row(0x58, 0x5B, {"Flow Temperature °F"}, 19, 63, 3, -3),
        row(0x5C, 0x5F, {"Return Temperature °F"}, 19, 64, 3, -3),
        row(0x60, 0x63, {"Temperature Difference °F"}, 19, 65, 3, -3),
        row(0x64, 0x67, {"External Temperature °F"}, 19, 66, 3, -3),
        row(0x70, 0x73, {"Cold / Warm Temperature Limit °F"}, 19, 67, 3, -3),
        row(0x74, 0x77, {"Cold / Warm Temperature Limit °C"}, 19, 68, 3, -3),
        row(0x78, 0x7F, {"Cum. Max. of Active Power W"}, 19, 69, 7, -3),
    };
    return table;
}

Texts limit_dates(const char* prefix, const char* suffix) {
    // Bit 0 begin/end, bit 2 first/last, bit 3 lower/upper; bit 1 is set for these codes.
    Texts texts;
    // Limit is the outer loop, first/last the middle one and begin/end the inner one, so text i
    // sits at 4 * limit + 2 * which + edge. This matches bits 3, 2 and 0 of the code. Text 0 is "
    // - Date(/Time) of Begin of First Lower Limit Exceed". With an empty suffix the Lower/Upper
    // word is left out, so texts 4 to 7 repeat 0 to 3.
    for (const char* limit : {"Lower", "Upper"}) {
        for (const char* which : {"First", "Last"}) {
            for (const char* edge : {"Begin", "End"}) {
                texts.push_back(std::string(prefix) + edge + " of " + which +
                                (*suffix ? std::string(" ") + limit + suffix : ""));
            }
        }
    }
    return texts;
}

// Rows with a text per code also have an index per code, except the two pulse-channel pairs.
VifeRow vife(std::uint8_t lo, std::uint8_t hi, Texts texts, std::int16_t index,
             VifeEffect effect = VifeEffect::None, std::uint8_t mask = 0, std::int8_t offset = 0) {
    // Type is -1 for every VIFE row. With exactly two texts per_code stays false, so the
    // pulse-channel pairs keep one index each, 78 and 79.
    const bool per_code = texts.size() > 2;
    return VifeRow{VifRow{lo, hi, std::move(texts), -1, index, mask, offset, per_code}, effect};
}

std::vector<VifeRow> build_vife_table() {
    // No two rows share a code, so the order of pushes does not change lookups. Codes 0x08-0x0A,
    // 0x10-0x14, 0x19-0x1B, 0x1D-0x1F, 0x3F, 0x44, 0x45, 0x4C and 0x4D get no row. Lower and upper
    // limit rows share an index (97, 98, 149), and only their texts tell them apart. Row 0x7D has
    // mask 0, so its exponent is 3 for its code.
    std::vector<VifeRow> t = {
        vife(0x00, 0x07,
             {" - None", " - Too Many DIFEs", " - Storage Number not Implemented",
              " - Unit Number not Implemented", " - Tariff Number not Implemented",
              " - Function not Implemented", " - Data Class not Implemented",
              " - Data Size not Implemented"},
             108),
        vife(0x0B, 0x0F,
             {" - Too Many VIFEs", " - Illegal VIF-Group", " - Illegal VIF-Exponent",
              " - VIF / DIF Mismatch", " - Unimplemented Action"},
             116),
        vife(0x15, 0x18,
             {" - No Data Available (Undefined Value)", " - Data Overflow", " - Data Underflow",
              " - Data Error"},
             121),
        vife(0x1C, 0x1C, {" - Premature End of Record"}, 125),
        vife(0x20, 0x27,
             {" - Per Second", " - Per Minute", " - Per Hour", " - Per Day", " - Per Week",
              " - Per Month", " - Per Year", " - Per Revolution / Measurement"},
             70),
        vife(0x28, 0x29,
             {" - Increment per Input Pulse on Input Channel 0",
              " - Increment per Input Pulse on Input Channel 1"},
             78),
        vife(0x2A, 0x2B,
             {" - Increment per Output Pulse on Output Channel 0",
              " - Increment per Output Pulse on Output Channel 1"},
             79),
        vife(0x2C, 0x3C,
             {" - Per Liter", " - Per m3", " - Per kg", " - Per K (Kelvin)", " - Per kWh",
              " - Per GJ", " - Per kW", " - Per (K*l)(Kelvin * Litre)", " - Per V (Volt)",
              " - Per (A) (Ampere)", " - Multiplied by s", " - Multiplied by s / V",
              " - Multiplied by s / A", " - Start Date (/Time) of",
              " - VIF Contains Uncorrect Unit or Value at Metering Conditions Instead of "
              "Converted Unit",
              " - Accumulation Only if Positive Contributions (Forward Flow Contribution)",
              " - Accumulation of abs Value Only if Negative Contributions (Backward Flow)"},
             80),
        vife(0x3D, 0x3D,
             {" - Reserved for Alternate non-metric Unit System (according to Annex C)"}, 147),
        vife(0x3E, 0x3E, {" - Value at Base Conditions"}, 148),
        vife(0x40, 0x40, {" - Lower Limit Value"}, 97),
        vife(0x48, 0x48, {" - Upper Limit Value"}, 97),
        vife(0x41, 0x41, {" - # of Exceeds of Lower Limit"}, 98),
        vife(0x49, 0x49, {" - # of Exceeds of Upper Limit"}, 98),
        vife(0x68, 0x68, {" - Value During Lower Limit Exceed"}, 149),
        vife(0x6C, 0x6C, {" - Value During Upper Limit Exceed"}, 149),
        vife(0x69, 0x69, {" - Leakage Values"}, 150),
        vife(0x6D, 0x6D, {" - Overflow Values"}, 151),
        vife(0x7C, 0x7C, {""}, 0, VifeEffect::Combinable),
        vife(0x7D, 0x7D, {" - Multiplicative Cerrection Factor: 10^(3)"}, 105, VifeEffect::Scale, 0,
             3),
        vife(0x7E, 0x7E, {" - Future Value"}, 106),
        vife(0x7F, 0x7F, {" - Next VIFEs and Data of This Block Are Manufacturer Specific"}, 107),
    };
    // Dates of limit exceeds: 42, 43, 46, 47, 4A, 4B, 4E, 4F.
    const Texts exceed_dates = limit_dates(" - Date(/Time) of ", " Limit Exceed");
    // Visits 0x42 to 0x4F and keeps codes with bit 1 set, taking exceed_dates in order. 0x42 takes
    // text 0 (Begin of First Lower), 0x47 text 3 (End of Last Lower), and 0x4A text 4 (Begin of
    // First Upper). All eight share index 99.
    for (std::uint8_t code = 0x42, i = 0; code <= 0x4F;
         code = static_cast<std::uint8_t>(code + 1)) {
        if ((code & 0x02) != 0) {
            t.push_back(vife(code, code, {exceed_dates[i++]}, 99, VifeEffect::Date));
        }
    }
    for (std::uint8_t code = 0x50; code <= 0x5F; ++code) {
        // Bits 0-1 give the digit, bit 2 picks First or Last and bit 3 Lower or Upper, so 0x55
        // gives " - Duration 01 of Last Lower Limit Exceed". All sixteen share index 100.
        const std::string text = std::string(" - Duration 0") + char('0' + (code & 3)) + " of " +
                                 ((code & 4) ? "Last" : "First") + " " +
                                 ((code & 8) ? "Upper" : "Lower") + " Limit Exceed";
        t.push_back(vife(code, code, {text}, 100));
    }
    for (std::uint8_t code = 0x60; code <= 0x67; ++code) {
        // Same digit and First/Last rule without the limit: 0x66 gives " - Duration 02 of Last".
        // All eight share index 101.
        const std::string text = std::string(" - Duration 0") + char('0' + (code & 3)) + " of " +
                                 ((code & 4) ? "Last" : "First");
        t.push_back(vife(code, code, {text}, 101));
    }
    const Texts period_dates = limit_dates(" - Date(/Time) of ", "");
    // Only texts 0 to 3 are used, in the bit order of the exceed dates: 0x6A begin/first, 0x6B
    // end/first, 0x6E begin/last, 0x6F end/last.
    t.push_back(vife(0x6A, 0x6A, {period_dates[0]}, 102, VifeEffect::Date));
    t.push_back(vife(0x6B, 0x6B, {period_dates[1]}, 102, VifeEffect::Date));
    t.push_back(vife(0x6E, 0x6E, {period_dates[2]}, 102, VifeEffect::Date));
    t.push_back(vife(0x6F, 0x6F, {period_dates[3]}, 102, VifeEffect::Date));
    for (std::uint8_t code = 0x70; code <= 0x77; ++code) {
        // The text spells out the exponent that mask 7 and offset -6 encode: 0x70 gives 10^(-6)
        // and 0x77 gives 10^(1).
        const int e = (code & 7) - 6;
        t.push_back(vife(code, code,
                         {" - Moltiplicative Correction Factor: 10^(" + std::to_string(e) + ")"},
                         103, VifeEffect::Scale, 7, -6));
    }
    for (std::uint8_t code = 0x78; code <= 0x7B; ++code) {
        // Mask 3 and offset -3: 0x78 gives 10^(-3) and 0x7B gives 10^(0).
        const int e = (code & 3) - 3;
        t.push_back(
            vife(code, code,
                 {" - Additive Correction Constant: 10^(" + std::to_string(e) + ") * Unit of VIF"},
                 104, VifeEffect::Scale, 3, -3));
    }
    return t;
}

// Each table indexed by the low 7 bits of the code, built once: decoding looks a row up for every
// record, and a scan over the rows was a good part of its time.
template <typename Row>
using Code_Index = std::array<const Row*, 128>;

template <typename Row>
Code_Index<Row> index_by_code(const std::vector<Row>& table, auto range_of) {
    // Slots start null, and a code no row covers stays null, which the public lookups pass on. The
    // code < 128 test keeps a row reaching past 0x7F from writing outside the array.
    Code_Index<Row> index{};
    for (const auto& r : table) {
        const VifRow& vr = range_of(r);
        for (int code = vr.lo; code <= vr.hi && code < 128; ++code) {
            // The first row of a code wins, as a scan from the top would find it.
            if (index[static_cast<std::size_t>(code)] == nullptr) {
                // The pointers lead into static const tables, which never change after
                // construction, so they stay valid for the rest of the program.
                index[static_cast<std::size_t>(code)] = &r;
            }
        }
    }
    return index;
}

// Identity projection, so plain VifRow tables use the same template as VifeRow, whose range sits
// in its row member.
const VifRow& self(const VifRow& r) {
    return r;
}

const Code_Index<VifRow>& primary_index() {
    // Built on first call, after primary_table has built the rows it points into.
    static const Code_Index<VifRow> index = index_by_code(primary_table(), self);
    return index;
}

const Code_Index<VifRow>& first_extension_index() {
    static const Code_Index<VifRow> index = index_by_code(first_extension_table(), self);
    return index;
}

const Code_Index<VifRow>& second_extension_index() {
    static const Code_Index<VifRow> index = index_by_code(second_extension_table(), self);
    return index;
}

const Code_Index<VifeRow>& vife_index() {
    // The table is declared first so it is constructed before the index that points into it.
    static const std::vector<VifeRow> table = build_vife_table();
    static const Code_Index<VifeRow> index =
        index_by_code(table, [](const VifeRow& r) -> const VifRow& { return r.row; });
    return index;
}

}  // namespace

const VifRow* Primary_Vif_Row(std::uint8_t code) {
    // Bit 7 is masked off, so 0x83 finds the same row as 0x03. Null means no row covers the code.
    return primary_index()[code & 0x7Fu];
}

const VifRow* First_Extension_Row(std::uint8_t code) {
    // Same masking; null for codes with no row, such as 0x23.
    return first_extension_index()[code & 0x7Fu];
}

const VifRow* Second_Extension_Row(std::uint8_t code) {
    // Same masking; e.g. 0x06 finds no row and returns null.
    return second_extension_index()[code & 0x7Fu];
}

const VifeRow* Vife_Row(std::uint8_t code) {
    // Same masking; e.g. 0x44 returns null.
    return vife_index()[code & 0x7Fu];
}

std::string_view Combinable_Vife_Text(std::uint8_t code) {
    static constexpr std::array<std::string_view, 8> kPhases = {"",
                                                                " - At Phase L1",
                                                                " - At Phase L2",
                                                                " - At Phase L3",
                                                                " - At Neutral (N)",
                                                                " - Between Phase L1 and L2",
                                                                " - Between Phase L2 and L3",
                                                                " - Between Phase L3 and L1"};
    // After masking, 0 to 7 pick the phase text (0 gives an empty one), 0x10 gives the
    // absolute-count text, and every other code gives an empty view.
    code &= 0x7F;
    if (code < kPhases.size()) {
        return kPhases[code];
    }
    if (code == 0x10) {
        return " - Accumulation of abs. Value for Both Positive and Negative Contribution "
               "(Absolute Count)";
    }
    return {};
}

}  // namespace core::mbus
