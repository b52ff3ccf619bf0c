/*
 * Maps BACnet engineering unit numbers to their identifiers and back, and supplies the category
 * grouping the unit picker shows. One constant table indexed by unit number holds every
 * identifier: Desc_Unit indexes it directly after a range check, and Unit_Number scans it in
 * order. Categories hands out number lists rather than names, so a picker names each entry by
 * passing its number through Desc_Unit. Nothing here changes after start-up: the table is
 * constexpr, and the category list is built once on the first call and is only read afterwards.
 */
#include "rules/eng_units.h"

#include <array>

namespace core::rules::eng_units {

namespace {

// Indexed by unit number.
constexpr std::array<std::string_view, kUnitCount> kNames{{
    "square-meters",                         // 0
    "square-feet",                           // 1
    "milliamperes",                          // 2
    "amperes",                               // 3
    "ohms",                                  // 4
    "volts",                                 // 5
    "kilovolts",                             // 6
    "megavolts",                             // 7
    "volt-amperes",                          // 8
    "kilovolt-amperes",                      // 9
    "megavolt-amperes",                      // 10
    "volt-amperes-reactive",                 // 11
    "kilovolt-amperes-reactive",             // 12
    "megavolt-amperes-reactive",             // 13
    "degrees-phase",                         // 14
    "power-factor",                          // 15
    "joules",                                // 16
    "kilojoules",                            // 17
    "watt-hours",                            // 18
    "kilowatt-hours",                        // 19
    "btus",                                  // 20
    "therms",                                // 21
    "ton-hours",                             // 22
    "joules-per-kilogram-dry-air",           // 23
    "btus-per-pound-dry-air",                // 24
    "cycles-per-hour",                       // 25
    "cycles-per-minute",                     // 26
    "hertz",                                 // 27
    "grams-of-water-per-kilogram-dry-air",   // 28
    "percent-relative-humidity",             // 29
    "millimeters",                           // 30
    "meters",                                // 31
    "inches",                                // 32
    "feet",                                  // 33
    "watts-per-square-foot",                 // 34
    "watts-per-square-meter",                // 35
    "lumens",                                // 36
    "luxes",                                 // 37
    "foot-candles",                          // 38
    "kilograms",                             // 39
    "pounds-mass",                           // 40
    "tons",                                  // 41
    "kilograms-per-second",                  // 42
    "kilograms-per-minute",                  // 43
    "kilograms-per-hour",                    // 44
    "pounds-mass-per-minute",                // 45
    "pounds-mass-per-hour",                  // 46
    "watts",                                 // 47
    "kilowatts",                             // 48
    "megawatts",                             // 49
    "btus-per-hour",                         // 50
    "horsepower",                            // 51
    "tons-refrigeration",                    // 52
    "pascals",                               // 53
    "kilopascals",                           // 54
    "bars",                                  // 55
    "pounds-force-per-square-inch",          // 56
    "centimeters-of-water",                  // 57
    "inches-of-water",                       // 58
    "millimeters-of-mercury",                // 59
    "centimeters-of-mercury",                // 60
    "inches-of-mercury",                     // 61
    "degrees-Celsius",                       // 62
    "degrees-Kelvin",                        // 63
    "degrees-Fahrenheit",                    // 64
    "degree-days-Celsius",                   // 65
    "degree-days-Fahrenheit",                // 66
    "years",                                 // 67
    "months",                                // 68
    "weeks",                                 // 69
    "days",                                  // 70
    "hours",                                 // 71
    "minutes",                               // 72
    "seconds",                               // 73
    "meters-per-second",                     // 74
    "kilometers-per-hour",                   // 75
    "feet-per-second",                       // 76
    "feet-per-minute",                       // 77
    "miles-per-hour",                        // 78
    "cubic-feet",                            // 79
    "cubic-meters",                          // 80
    "imperial-gallons",                      // 81
    "liters",                                // 82
    "us-gallons",                            // 83
    "cubic-feet-per-minute",                 // 84
    "cubic-meters-per-second",               // 85
    "imperial-gallons-per-minute",           // 86
    "liters-per-second",                     // 87
    "liters-per-minute",                     // 88
    "us-gallons-per-minute",                 // 89
    "degrees-angular",                       // 90
    "degrees-Celsius-per-hour",              // 91
    "degrees-Celsius-per-minute",            // 92
    "degrees-Fahrenheit-per-hour",           // 93
    "degrees-Fahrenheit-per-minute",         // 94
    "no-units",                              // 95
    "parts-per-million",                     // 96
    "parts-per-billion",                     // 97
    "percent",                               // 98
    "percent-per-second",                    // 99
    "per-minute",                            // 100
    "per-second",                            // 101
    "psi-per-degree-Fahrenheit",             // 102
    "radiants",                              // 103
    "revolutions-per-minute",                // 104
    "currency1",                             // 105
    "currency2",                             // 106
    "currency3",                             // 107
    "currency4",                             // 108
    "currency5",                             // 109
    "currency6",                             // 110
    "currency7",                             // 111
    "currency8",                             // 112
    "currency9",                             // 113
    "currency10",                            // 114
    "square-inches",                         // 115
    "square-centimeters",                    // 116
    "btus-per-pound",                        // 117
    "centimeters",                           // 118
    "pounds-mass-per-second",                // 119
    "delta-degrees-Fahrenheit",              // 120
    "delta-degrees-Kelvin",                  // 121
    "kilohms",                               // 122
    "megohms",                               // 123
    "millivolts",                            // 124
    "kilojoules-per-kilogram",               // 125
    "megajoules",                            // 126
    "joules-per-degree-Kelvin",              // 127
    "joules-per-kilogram-degree-Kelvin",     // 128
    "kilohertz",                             // 129
    "megahertz",                             // 130
    "per-hour",                              // 131
    "milliwatts",                            // 132
    "hectopascals",                          // 133
    "millibars",                             // 134
    "cubic-meters-per-hour",                 // 135
    "liters-per-hour",                       // 136
    "kilowatt-hours-per-square-meter",       // 137
    "kilowatt-hours-per-square-foot",        // 138
    "megajoules-per-square-meter",           // 139
    "megajoules-per-square-foot",            // 140
    "watts-per-square-meter-degree-kelvin",  // 141
    "cubic-feet-per-second",                 // 142
    "percent-obscuration-per-foot",          // 143
    "percent-obscuration-per-meter",         // 144
    "milliohms",                             // 145
    "megawatt-hours",                        // 146
    "kilo-btus",                             // 147
    "mega-btus",                             // 148
    "kilojoules-per-kilogram-dry-air",       // 149
    "megajoules-per-kilogram-dry-air",       // 150
    "kilojoules-per-degree-Kelvin",          // 151
    "megajoules-per-degree-Kelvin",          // 152
    "newton",                                // 153
    "grams-per-second",                      // 154
    "grams-per-minute",                      // 155
    "tons-per-hour",                         // 156
    "kilo-btus-per-hour",                    // 157
    "hundredths-seconds",                    // 158
    "milliseconds",                          // 159
    "newton-meters",                         // 160
    "millimeters-per-second",                // 161
    "millimeters-per-minute",                // 162
    "meters-per-minute",                     // 163
    "meters-per-hour",                       // 164
    "cubic-meters-per-minute",               // 165
    "meters-per-second-per-second",          // 166
    "amperes-per-meter",                     // 167
    "amperes-per-square-meter",              // 168
    "ampere-square-meters",                  // 169
    "farads",                                // 170
    "henrys",                                // 171
    "ohm-meters",                            // 172
    "siemens",                               // 173
    "siemens-per-meter",                     // 174
    "teslas",                                // 175
    "volts-per-degree-Kelvin",               // 176
    "volts-per-meter",                       // 177
    "webers",                                // 178
    "candelas",                              // 179
    "candelas-per-square-meter",             // 180
    "degrees-Kelvin-per-hour",               // 181
    "degrees-Kelvin-per-minute",             // 182
    "joule-seconds",                         // 183
    "radians-per-second",                    // 184
    "square-meters-per-Newton",              // 185
    "kilograms-per-cubic-meter",             // 186
    "newton-seconds",                        // 187
    "newtons-per-meter",                     // 188
    "watts-per-meter-per-degree-Kelvin",     // 189
    "micro-siemens",                         // 190
    "cubic-feet-per-hour",                   // 191
    "us-gallons-per-hour",                   // 192
    "kilometers",                            // 193
    "micrometers",                           // 194
    "grams",                                 // 195
    "milligrams",                            // 196
    "milliliters",                           // 197
    "milliliters-per-second",                // 198
    "decibels",                              // 199
    "decibels-millivolt",                    // 200
    "decibels-volt",                         // 201
    "millisiemens",                          // 202
    "watt-hours-reactive",                   // 203
    "kilowatt-hours-reactive",               // 204
    "megawatt-hours-reactive",               // 205
    "millimeters-of-water",                  // 206
    "per-mille",                             // 207
    "grams-per-gram",                        // 208
    "kilograms-per-kilogram",                // 209
    "grams-per-kilogram",                    // 210
    "milligrams-per-gram",                   // 211
    "milligrams-per-kilogram",               // 212
    "grams-per-milliliter",                  // 213
    "grams-per-liter",                       // 214
    "milligrams-per-liter",                  // 215
    "micrograms-per-liter",                  // 216
    "grams-per-cubic-meter",                 // 217
    "milligrams-per-cubic-meter",            // 218
    "micrograms-per-cubic-meter",            // 219
    "nanograms-per-cubic-meter",             // 220
    "grams-per-cubic-centimeter",            // 221
    "becquerels",                            // 222
    "kilobecquerels",                        // 223
    "megabecquerels",                        // 224
    "gray",                                  // 225
    "milligray",                             // 226
    "microgray",                             // 227
    "sieverts",                              // 228
    "millisieverts",                         // 229
    "microsieverts",                         // 230
    "microsieverts-per-hour",                // 231
    "decibels-a",                            // 232
    "nephelometric-turbidity-unit",          // 233
    "pH",                                    // 234
    "grams-per-square-meter",                // 235
    "minutes-per-degree-kelvin",             // 236
}};

}  // namespace

// This takes constant time because the number is the array index, so no search is needed. For
// example, Desc_Unit(62) returns "degrees-Celsius" and Desc_Unit(236) returns the last entry,
// "minutes-per-degree-kelvin". The returned view points into the static table, so a caller can
// keep it for the whole run without copying it.
std::string_view Desc_Unit(int number) {
    // Both bounds are tested before the cast below, because a negative int converted to
    // std::size_t would become a huge index. With kUnitCount at 237, the accepted range is 0 to
    // 236, so 237 and -1 both give "unknown".
    if (number < 0 || number >= kUnitCount) {
        // This is a literal, so callers always get a readable label instead of an empty view.
        // "unknown" is not in the table, so Unit_Number("unknown") gives -1.
        return "unknown";
    }
    // The cast cannot wrap here because every negative number has already returned above.
    return kNames[static_cast<std::size_t>(number)];
}

// This is a linear search over all 237 entries in number order, and it returns the first index
// whose identifier matches. The match is exact and case-sensitive, with no trimming.
// "degrees-celsius" and " volts" give -1, while "degrees-Celsius" gives 62.
int Unit_Number(std::string_view identifier) {
    // kNames.size() equals kUnitCount because the std::array type fixes it, so the loop covers
    // exactly the numbers Desc_Unit accepts.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == identifier) {
            // i is at most 236 here, so it always fits in an int.
            return static_cast<int>(i);
        }
    }
    // -1 lies outside 0 .. kUnitCount-1, so passing it on to Desc_Unit yields "unknown" rather
    // than another unit's name. Callers must test for -1 before using the result as an index
    // anywhere else.
    return -1;
}

// Returns a read-only view over a list that is built once. Callers walk it in picker order, read
// each category's unit numbers, and name them with Desc_Unit. A caller may hold the span for the
// rest of the program, because its storage is a function-local static.
std::span<const UnitCategory> Categories() {
    // This function-local static is initialised on the first call only, and C++ guarantees that
    // this happens once even when several threads call at the same time. Each entry pairs a
    // category label with the unit numbers it shows, written in ascending order. "Other" holds,
    // among others, 95 "no-units" and 98 "percent". A unit added to kNames does not appear in the
    // picker until its number is also added to one of these lists.
    static const std::vector<UnitCategory> categories = {
        {"Acceleration", {166}},
        {"Area", {0, 1, 115, 116}},
        {"Currency", {105, 106, 107, 108, 109, 110, 111, 112, 113, 114}},
        {"Electrical",
         {2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  122, 123, 124, 145,
          167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 190, 199, 200, 201, 202}},
        {"Energy", {16, 17, 18, 19, 20, 21, 22, 125, 126, 146, 147, 148, 203, 204, 205}},
        {"Enthalpy", {23, 24, 117, 149, 150}},
        {"Entropy", {127, 128, 151, 152}},
        {"Force", {153}},
        {"Frequency", {25, 26, 27, 129, 130, 131}},
        {"Humidity", {28, 29}},
        {"Length", {30, 31, 32, 33, 118, 193, 194}},
        {"Light", {34, 35, 36, 37, 38, 179, 180}},
        {"Mass", {39, 40, 41, 195, 196}},
        {"Mass Flow", {42, 43, 44, 45, 46, 119, 154, 155, 156}},
        {"Power", {47, 48, 49, 50, 51, 52, 132, 157}},
        {"Pressure", {53, 54, 55, 56, 57, 58, 59, 60, 61, 133, 134, 206}},
        {"Temperature", {62, 63, 64, 65, 66, 120, 121, 181, 182}},
        {"Time", {67, 68, 69, 70, 71, 72, 73, 158, 159}},
        {"Torque", {160}},
        {"Velocity", {74, 75, 76, 77, 78, 161, 162, 163, 164}},
        {"Volume", {79, 80, 81, 82, 83, 197}},
        {"Volumetric Flow", {84, 85, 86, 87, 88, 89, 135, 136, 142, 165, 191, 192, 198}},
        {"Other", {90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104,
                   137, 138, 139, 140, 141, 143, 144, 183, 184, 185, 186, 187, 188, 189, 207,
                   208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
                   223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236}},
    };
    // The vector converts implicitly to std::span<const UnitCategory>, and the span owns nothing.
    // The category names are string_views of string literals, so they stay valid as long as the
    // span does.
    return categories;
}

}  // namespace core::rules::eng_units
