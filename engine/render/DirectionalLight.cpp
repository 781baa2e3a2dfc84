/*
 * Keeps the enabled lights in a list in the order they were enabled, so main() returns the
 * earliest one still enabled; disabling or destroying a light removes it.
 */
#include "engine/render/DirectionalLight.h"

#include <algorithm>
#include <vector>

namespace zemba {
namespace {
std::vector<DirectionalLight*> g_lights;
}

DirectionalLight* DirectionalLight::main() { return g_lights.empty() ? nullptr : g_lights.front(); }
void DirectionalLight::OnEnable() {
    if (std::find(g_lights.begin(), g_lights.end(), this) == g_lights.end()) g_lights.push_back(this);
}
void DirectionalLight::OnDisable() { std::erase(g_lights, this); }
void DirectionalLight::OnDestroy() { std::erase(g_lights, this); }

}  // namespace zemba
