#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace core::params {

// The radio regions, in list order.
inline constexpr std::array<std::string_view, 7> kRfBands = {
    "AS923", "AU915", "EU868", "KR920", "IN865", "US915", "US915-Hybrid",
};

// One item of a region's data-rate list. The texts differ between regions in their blanks and
// tabs; they are stored whole in ParGen.xml and matched exactly.
struct DataRateItem {
    std::string_view band;
    std::string_view text;
    int data_rate;
    int max_payload;
};

extern const std::array<DataRateItem, 64> kDataRateTable;

// The data-rate items of a band in list order; none for a text that is not a band.
std::vector<std::string_view> Data_Rate_Items(std::string_view band);

// The maximum payload in bytes of the band and data-rate item, by exact text; 0 when either
// text is not in the table.
int Find_Max_PayLoad(std::string_view band, std::string_view data_rate_item);

// Bands that show the frequency sub-band row.
bool Band_Has_SubBand(std::string_view band);

}  // namespace core::params
