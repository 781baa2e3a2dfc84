#include "engine/render/Volume.h"

#include <algorithm>
#include <cmath>

namespace zemba {
namespace {
std::vector<Volume*> g_enabled;
std::vector<Volume*> g_sorted;  // scratch for Resolve, kept for its capacity
}  // namespace

VolumeProfile::VolumeProfile(const VolumeProfile& other) { *this = other; }

VolumeProfile& VolumeProfile::operator=(const VolumeProfile& other) {
    if (this == &other) return *this;
    components.clear();
    for (const auto& c : other.components) components.push_back(c->Copy());
    return *this;
}

const std::vector<Volume*>& Volume::enabledVolumes() { return g_enabled; }

float Volume::clampedWeight() const { return std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f); }

const std::vector<Volume*>& Volume::SortedByPriority() {
    g_sorted.assign(g_enabled.begin(), g_enabled.end());
    // Insertion sort: stable (ties keep their enabling order) and allocation-free; there are only a few.
    for (std::size_t i = 1; i < g_sorted.size(); ++i)
        for (std::size_t j = i; j > 0 && g_sorted[j - 1]->priority > g_sorted[j]->priority; --j)
            std::swap(g_sorted[j - 1], g_sorted[j]);
    return g_sorted;
}

void Volume::OnEnable() {
    std::erase(g_enabled, this);
    g_enabled.push_back(this);
}
void Volume::OnDisable() { std::erase(g_enabled, this); }
void Volume::OnDestroy() { std::erase(g_enabled, this); }

}  // namespace zemba
