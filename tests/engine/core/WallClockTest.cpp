/*
 * Checks the conversion from Unix seconds to ticks counted from year one, the local clock and the
 * value that can be fixed in its place, and the strict reading of tick counts from text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/WallClock.h"

namespace zemba {
namespace {

TEST(WallClock, TicksCountFromYearOne) {
    // 2000-01-01 00:00 is 630822816000000000 ticks after 0001-01-01.
    EXPECT_EQ(WallClock::FromUnixSeconds(946684800.0), 630822816000000000LL);
    EXPECT_EQ(WallClock::FromUnixSeconds(0.0), WallClock::UNIX_EPOCH_TICKS);
}

TEST(WallClock, NowIsLocalTimeInTicks) {
    std::int64_t now = WallClock::LocalNowTicks();
    // Reads the real clock, so it has to come before SetFixedNow replaces it.
    EXPECT_GT(now, WallClock::FromUnixSeconds(1.6e9));  // after 2020
    WallClock::SetFixedNow(123);
    EXPECT_EQ(WallClock::LocalNowTicks(), 123);
    WallClock::SetFixedNow(0);
}

struct ParseCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<std::int64_t> expected;
};

class WallClockParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WallClockParse, AcceptsOnlyPlainDecimals) { EXPECT_EQ(WallClock::Parse(GetParam().text), GetParam().expected); }

// The last case has twenty digits, more than a signed 64-bit integer holds (about 9.2e18), and
// must be refused rather than wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(Cases, WallClockParse,
                         ::testing::Values(ParseCase{"638000000000000000", 638000000000000000LL}, ParseCase{"-5", -5},
                                           ParseCase{"", std::nullopt}, ParseCase{"12a", std::nullopt},
                                           ParseCase{" 12", std::nullopt}, ParseCase{"99999999999999999999", std::nullopt}));

}  // namespace
}  // namespace zemba
