/*
 * Reads preferences and replaces values that fail their check, warning on each such read because
 * the store itself is not corrected.
 */
#include "game/garage/StoredValues.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"

namespace zemba {

std::int32_t StoredValues::ReadInt(std::string_view key, std::int32_t absent, std::int32_t low, std::int32_t high) {
    // The absent value skips the range check, so it may lie outside low to high as a marker for a
    // missing key.
    if (!Prefs::HasKey(key)) return absent;
    const std::int32_t value = Prefs::GetInt(key, absent);
    if (value >= low && value <= high) return value;
    // With a range of 0 to 5, a stored 9 gives 5 and a stored -2 gives 0.
    const std::int32_t used = value < low ? low : high;
    Debug::LogWarning("Preference \"" + std::string(key) + "\" holds " + FormatInt(value) + ", outside " + FormatInt(low) +
                      " to " + FormatInt(high) + "; using " + FormatInt(used) + ".");
    return used;
}

std::optional<std::int64_t> StoredValues::ReadTicks(std::string_view key) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    const std::string text = Prefs::GetString(key);
    const std::optional<std::int64_t> ticks = WallClock::Parse(text);
    if (ticks && *ticks >= 0 && *ticks <= MAX_TICKS) return *ticks;
    Debug::LogWarning("Preference \"" + std::string(key) + "\" holds \"" + text +
                      "\", not a tick count of a date; using the current time.");
    // Gives the same none as a missing key, so the current time named in the warning is left to
    // the caller.
    return std::nullopt;
}

}  // namespace zemba
