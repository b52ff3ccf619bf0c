/*
 * Checks Generation_Stamp: a string of epoch seconds is read in UTC, including a leap day. An
 * unset, empty, negative, non-numeric, blank-suffixed, exponent-form or out-of-range value falls
 * back to the local clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "generators/output.h"

namespace {

using core::generators::Generation_Stamp;
using core::generators::Stamp;

TEST(GenerationStamp, SourceDateEpochIsReadInUtc) {
    EXPECT_EQ(Generation_Stamp("1721138709"), (Stamp{2024, 7, 16, 14, 5, 9}));
    EXPECT_EQ(Generation_Stamp("0"), (Stamp{1970, 1, 1, 0, 0, 0}));
    EXPECT_EQ(Generation_Stamp("951782400"), (Stamp{2000, 2, 29, 0, 0, 0}));
}

TEST(GenerationStamp, WithoutAUsableValueTheLocalClockCounts) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    // Only the year and month are compared, since the clock moves on between this reading and the
    // one inside Generation_Stamp.
    for (const char* value : {static_cast<const char*>(nullptr), "", "abc", "-5", "12 ", "1e9",
                              "99999999999999999999"}) {
        const auto s = Generation_Stamp(value);
        EXPECT_EQ(s.year, local.tm_year + 1900) << (value ? value : "(unset)");
        EXPECT_EQ(s.month, local.tm_mon + 1) << (value ? value : "(unset)");
    }
}

}  // namespace
