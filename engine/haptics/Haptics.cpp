/*
 * Tallies every requested pulse by kind, then passes it to the current service or, while pulses
 * are off, tallies it as skipped. The tallies, the switch and the service pointer are shared
 * program-wide, and resetting the tallies leaves the other two alone.
 */
#include "engine/haptics/Haptics.h"

#include <string>

#include "engine/core/Log.h"

namespace zemba {
namespace {

class DesktopHaptics final : public HapticsService {
public:
    void PlayImpact(HapticImpact impact) override {
        Debug::Log(std::string("Haptics: ") + std::string(HapticImpactName(impact)) + " impact pulse");
    }
};

DesktopHaptics g_desktop;
HapticsService* g_service = &g_desktop;
std::array<int, 3> g_counts{};
std::array<int, 3> g_skipped{};
bool g_enabled = true;

}  // namespace

std::string_view HapticImpactName(HapticImpact impact) {
    switch (impact) {
        case HapticImpact::Light: return "light";
        case HapticImpact::Medium: return "medium";
        case HapticImpact::Heavy: return "heavy";
    }
    return "unknown";
}

void Haptics::PlayImpact(HapticImpact impact) {
    const auto kind = static_cast<std::size_t>(impact);
    // Counted before the switch is checked, so skipped pulses are included: three light requests,
    // one made while off, give Count 3 and SkippedCount 1.
    ++g_counts[kind];
    if (g_enabled)
        g_service->PlayImpact(impact);
    else
        ++g_skipped[kind];
}
int Haptics::Count(HapticImpact impact) { return g_counts[static_cast<std::size_t>(impact)]; }
int Haptics::TotalCount() { return g_counts[0] + g_counts[1] + g_counts[2]; }
int Haptics::SkippedCount(HapticImpact impact) { return g_skipped[static_cast<std::size_t>(impact)]; }
void Haptics::ResetCounts() {
    g_counts = {};
    g_skipped = {};
}
bool Haptics::enabled() { return g_enabled; }
void Haptics::SetEnabled(bool on) { g_enabled = on; }
// The pointer is never null, so PlayImpact can call through it unchecked.
void Haptics::SetService(HapticsService* service) { g_service = service ? service : &g_desktop; }

}  // namespace zemba
