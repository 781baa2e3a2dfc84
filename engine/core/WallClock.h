// Local wall-clock time as the game stores it in preferences: a count of 100-nanosecond ticks since
// 0001-01-01 00:00 in the proleptic Gregorian calendar, written as a decimal int64.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemba {

class WallClock {
public:
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    static std::int64_t LocalNowTicks();  // the local time zone's wall clock now
    static std::int64_t FromUnixSeconds(double seconds) {
        return UNIX_EPOCH_TICKS + static_cast<std::int64_t>(seconds * TICKS_PER_SECOND);
    }
    static std::string Format(std::int64_t ticks);
    // None for anything that is not a plain decimal int64 (the caller falls back).
    static std::optional<std::int64_t> Parse(std::string_view text);

    // Tests and replays pin "now"; 0 = the real clock.
    static void SetFixedNow(std::int64_t ticks);
};

}  // namespace zemba
