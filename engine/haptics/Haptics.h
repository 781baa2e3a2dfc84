// Haptic impact pulses behind one interface. A phone port installs its vibration service; on a desktop
// (and headless) the default service counts each pulse and writes one log line, so tests and the run
// report can see what a player would have felt. The player's vibration switch turns the pulses off:
// the game still asks for them and they are counted, as skipped, but no service hears them.
#pragma once

#include <array>
#include <string_view>

namespace zemba {

enum class HapticImpact { Light = 0, Medium = 1, Heavy = 2 };

std::string_view HapticImpactName(HapticImpact impact);  // "light", "medium", "heavy"

class HapticsService {
public:
    virtual ~HapticsService() = default;
    virtual void PlayImpact(HapticImpact impact) = 0;
};

class Haptics {
public:
    static void PlayImpact(HapticImpact impact);
    // Pulses asked for since the last reset, by kind (whichever service played them, or none when
    // skipped).
    static int Count(HapticImpact impact);
    static int TotalCount();
    // Of those, the ones skipped because the pulses were off.
    static int SkippedCount(HapticImpact impact);
    static void ResetCounts();
    // On by default; not stored, kept for the rest of the run.
    static bool enabled();
    static void SetEnabled(bool on);
    // Null puts the desktop service back. The service is not owned.
    static void SetService(HapticsService* service);
};

}  // namespace zemba
