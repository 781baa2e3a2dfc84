/*
 * Keeps the enabled virtual cameras in enabling order and scans them for the live one.
 */
#include "engine/render/VirtualCamera.h"

#include <algorithm>

namespace zemba {
namespace {
std::vector<VirtualCamera*> g_enabled;  // a handful at most: linear walks are fine
}  // namespace

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    // Priorities 10, 20, 20 pick the third.
    for (VirtualCamera* c : g_enabled)
        if (!best || c->priority >= best->priority) best = c;
    return best;
}

const std::vector<VirtualCamera*>& VirtualCamera::enabledCameras() { return g_enabled; }

void VirtualCamera::OnEnable() {
    // Erasing first prevents duplicates and moves a re-enabled camera to the end, where it wins
    // ties.
    std::erase(g_enabled, this);
    g_enabled.push_back(this);
}
void VirtualCamera::OnDisable() { std::erase(g_enabled, this); }
void VirtualCamera::OnDestroy() { std::erase(g_enabled, this); }

}  // namespace zemba
