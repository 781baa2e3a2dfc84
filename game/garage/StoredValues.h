// The economy's reads of the preference store, checked where they enter. A value the game could never
// have written (a negative count, a level past its price list, a claim time that is not a tick count)
// comes back as the nearest value it could have written, with one warning naming the key. The stored
// value is left as it is until the game next writes that key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zemba {

class StoredValues {
public:
    // The int under `key`; `absent` when the key holds none. A value outside [low, high] is clamped into it.
    static std::int32_t ReadInt(std::string_view key, std::int32_t absent, std::int32_t low, std::int32_t high);

    // A local wall-clock time stored as decimal 100 ns ticks (engine/core/WallClock.h); none when the key
    // holds none, and none (with a warning) when its text is not a tick count of a date from year 1 to 9999.
    static std::optional<std::int64_t> ReadTicks(std::string_view key);

    // Ticks at the last moment of 9999-12-31, the largest date the stored form can carry.
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;
};

}  // namespace zemba
