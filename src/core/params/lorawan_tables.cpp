/*
 * Holds the table of LoRaWAN data rates for each radio region and looks rows up by exact text.
 * Data_Rate_Items lists one band's item texts, and Find_Max_PayLoad takes a band and one of those
 * texts back to the row's maximum payload. Band_Has_SubBand is a fixed test for the three regions
 * that show a sub-band row. All results point into static storage, so the views they hand out stay
 * valid for the life of the program.
 */
#include "params/lorawan_tables.h"

#include <algorithm>

namespace core::params {

// Rows are grouped by band in kRfBands order, and within a band they follow the list order. A
// band's data-rate numbers can skip: AU915 and US915 go from their 500 kHz rate straight to 8.
// Item texts are compared byte for byte with values stored in project files, so their mixed tabs
// and blanks must not be changed. If a text is altered, a stored value no longer matches, and
// Find_Max_PayLoad gives 0 for it. The size 64 is fixed, so adding a row also means raising the
// count.
const std::array<DataRateItem, 64> kDataRateTable = {{
    {"AS923", "0\t- LoRa: SF12/125kHz 250 [bit/s]", 0, 59},
    {"AS923", "1\t- LoRa: SF11/125kHz 440 [bit/s]", 1, 59},
    {"AS923", "2\t- LoRa: SF10/125kHz 980 [bit/s]", 2, 59},
    {"AS923", "3\t- LoRa: SF9/125kHz 1760 [bit/s]", 3, 123},
    {"AS923", "4\t- LoRa: SF8/125kHz 3125 [bit/s]", 4, 230},
    {"AS923", "5\t- LoRa: SF7/125kHz 5470 [bit/s]", 5, 230},
    {"AS923", "6\t- LoRa: SF7/250kHz 11000 [bit/s]", 6, 230},
    {"AS923", "7\t- FSK: 50kbps 50000 [bit/s]", 7, 230},
    {"AU915", "0  - LoRa: SF12/125kHz 250 [bit/s]", 0, 51},
    {"AU915", "1  - LoRa: SF11/125kHz 440 [bit/s]", 1, 51},
    {"AU915", "2  - LoRa: SF10/125kHz 980 [bit/s]", 2, 51},
    {"AU915", "3  - LoRa: SF9/125kHz 1760 [bit/s]", 3, 115},
    {"AU915", "4  - LoRa: SF8/125kHz 3125 [bit/s]", 4, 222},
    {"AU915", "5  - LoRa: SF7/125kHz 5470 [bit/s]", 5, 222},
    {"AU915", "6  - LoRa: SF8/500kHz 12500 [bit/s]", 6, 222},
    {"AU915", "8  - LoRa: SF12/500kHz 980 [bit/s]", 8, 33},
    {"AU915", "9  - LoRa: SF11/500kHz 1760 [bit/s]", 9, 109},
    {"AU915", "10 - LoRa: SF10/500kHz 3900 [bit/s]", 10, 222},
    {"AU915", "11 - LoRa: SF9/500kHz 7000 [bit/s]", 11, 222},
    {"AU915", "12 - LoRa: SF8/500kHz 12500 [bit/s]", 12, 222},
    {"AU915", "13 - LoRa: SF7/500kHz 21900 [bit/s]", 13, 222},
    {"EU868", "0 -\tLoRa: SF12/125kHz 250 [bit/s]", 0, 51},
    {"EU868", "1 -\tLoRa: SF11/125kHz 440 [bit/s]", 1, 51},
    {"EU868", "2 -\tLoRa: SF10/125kHz 980 [bit/s]", 2, 51},
    {"EU868", "3 -\tLoRa: SF9/125kHz 1760 [bit/s]", 3, 115},
    {"EU868", "4 -\tLoRa: SF8/125kHz 3125 [bit/s]", 4, 222},
    {"EU868", "5 -\tLoRa: SF7/125kHz 5470 [bit/s]", 5, 222},
    {"EU868", "6 - LoRa: SF7/250kHz 11000 [bit/s]", 6, 222},
    {"EU868", "7 - FSK: 50kbps 50000 [bit/s]", 7, 222},
    {"KR920", "0 - LoRa: SF12/125kHz 250 [bit/s]", 0, 51},
    {"KR920", "1 -\tLoRa: SF11/125kHz 440 [bit/s]", 1, 51},
    {"KR920", "2 -\tLoRa: SF10/125kHz 980 [bit/s]", 2, 51},
    {"KR920", "3 -\tLoRa: SF9/125kHz 1760 [bit/s]", 3, 115},
    {"KR920", "4 -\tLoRa: SF8/125kHz 3125 [bit/s]", 4, 222},
    {"KR920", "5 -\tLoRa: SF7/125kHz 5470 [bit/s]", 5, 222},
    {"IN865", "0 - LoRa: SF12/125kHz 250 [bit/s]", 0, 51},
    {"IN865", "1 -\tLoRa: SF11/125kHz 440 [bit/s]", 1, 51},
    {"IN865", "2 -\tLoRa: SF10/125kHz 980 [bit/s]", 2, 51},
    {"IN865", "3 -\tLoRa: SF9/125kHz 1760 [bit/s]", 3, 115},
    {"IN865", "4 -\tLoRa: SF8/125kHz 3125 [bit/s]", 4, 222},
    {"IN865", "5 -\tLoRa: SF7/125kHz 5470 [bit/s]", 5, 222},
    {"IN865", "7 -\tFSK: 50kbps 50000 [bit/s]", 7, 222},
    {"US915", "0  -\tLoRa: SF10/125kHz 980 [bit/s]", 0, 11},
    {"US915", "1  -\tLoRa: SF9/125kHz 1760 [bit/s]", 1, 53},
    {"US915", "2  -\tLoRa: SF8/125kHz 3125 [bit/s]", 2, 125},
    {"US915", "3  -\tLoRa: SF7/125kHz 5470 [bit/s]", 3, 242},
    {"US915", "4  -\tLoRa: SF8/500kHz 12500 [bit/s]", 4, 242},
    {"US915", "8  -\tLoRa: SF12/500kHz 980 [bit/s]", 8, 33},
    {"US915", "9  -\tLoRa: SF11/500kHz 1760 [bit/s]", 9, 109},
    {"US915", "10 - LoRa: SF10/500kHz 3900 [bit/s]", 10, 222},
    {"US915", "11 - LoRa: SF9/500kHz 7000 [bit/s]", 11, 222},
    {"US915", "12 - LoRa: SF8/500kHz 12500 [bit/s]", 12, 222},
    {"US915", "13 - LoRa: SF7/500kHz 21900 [bit/s]", 13, 222},
    {"US915-Hybrid", "0  - LoRa: SF10/125kHz 980 [bit/s]", 0, 11},
    {"US915-Hybrid", "1  - LoRa: SF9/125kHz 1760 [bit/s]", 1, 53},
    {"US915-Hybrid", "2  - LoRa: SF8/125kHz 3125 [bit/s]", 2, 125},
    {"US915-Hybrid", "3  - LoRa: SF7/125kHz 5470 [bit/s]", 3, 242},
    {"US915-Hybrid", "4  - LoRa: SF8/500kHz 12500 [bit/s]", 4, 242},
    {"US915-Hybrid", "8  - LoRa: SF12/500kHz 980 [bit/s]", 8, 33},
    {"US915-Hybrid", "9  - LoRa: SF11/500kHz 1760 [bit/s]", 9, 109},
    {"US915-Hybrid", "10 - LoRa: SF10/500kHz 3900 [bit/s]", 10, 222},
    {"US915-Hybrid", "11 - LoRa: SF9/500kHz 7000 [bit/s]", 11, 222},
    {"US915-Hybrid", "12 - LoRa: SF8/500kHz 12500 [bit/s]", 12, 222},
    {"US915-Hybrid", "13 - LoRa: SF7/500kHz 21900 [bit/s]", 13, 222},
}};

// A linear scan that keeps table order. It returns views into the static table, so no string is
// copied. Per band the counts are: AS923 8, AU915 13, EU868 8, KR920 6, IN865 7, US915 and
// US915-Hybrid 11 each, and an unknown band gets none.
std::vector<std::string_view> Data_Rate_Items(std::string_view band) {
    std::vector<std::string_view> items;
    for (const auto& row : kDataRateTable) {
        if (row.band == band) {
            items.push_back(row.text);
        }
    }
    return items;
}

// Both texts must come from the same row. For example, "6 - LoRa: SF7/250kHz 11000 [bit/s]" gives
// 222 under EU868 but 0 under AS923, whose item 6 is written with a tab. The first row that
// matches wins.
int Find_Max_PayLoad(std::string_view band, std::string_view data_rate_item) {
    for (const auto& row : kDataRateTable) {
        if (row.band == band && row.text == data_rate_item) {
            return row.max_payload;
        }
    }
    // Also the result for an empty band or an empty data-rate text.
    return 0;
}

// The Frequency Sub-Band row of the LoRaWAN panel takes its list of bands from this test, so a
// region added here is also shown with that row.
bool Band_Has_SubBand(std::string_view band) {
    return band == "AU915" || band == "US915" || band == "US915-Hybrid";
}

}  // namespace core::params
