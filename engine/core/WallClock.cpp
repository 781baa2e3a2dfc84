/*
 * Gives local wall-clock time as a tick count, or a fixed value once one is set, and turns tick
 * counts into decimal text and back.
 */
#include "engine/core/WallClock.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace zemba {
namespace {
std::int64_t g_fixedNow = 0;
}

void WallClock::SetFixedNow(std::int64_t ticks) { g_fixedNow = ticks; }

std::int64_t WallClock::LocalNowTicks() {
    // Zero means no fixed time, so setting 0 returns to the system clock.
    if (g_fixedNow != 0) return g_fixedNow;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // A tick is 100 nanoseconds.
    std::int64_t utcTicks = UNIX_EPOCH_TICKS + sinceEpoch / 100;
    return utcTicks + static_cast<std::int64_t>(local.tm_gmtoff) * TICKS_PER_SECOND;
}

std::string WallClock::Format(std::int64_t ticks) { return std::to_string(ticks); }

std::optional<std::int64_t> WallClock::Parse(std::string_view text) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in range: "12a", empty text and overflow all give nullopt.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace zemba
