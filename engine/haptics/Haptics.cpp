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
    ++g_counts[static_cast<std::size_t>(impact)];
    g_service->PlayImpact(impact);
}
int Haptics::Count(HapticImpact impact) { return g_counts[static_cast<std::size_t>(impact)]; }
int Haptics::TotalCount() { return g_counts[0] + g_counts[1] + g_counts[2]; }
void Haptics::ResetCounts() { g_counts = {}; }
void Haptics::SetService(HapticsService* service) { g_service = service ? service : &g_desktop; }

}  // namespace zemba
