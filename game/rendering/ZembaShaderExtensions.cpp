/*
 * Fades a renderer's alpha on its own material instance, using the transparent shader during the
 * fade and the opaque one again if it ends at full alpha. Fade finds or adds the overrider that
 * owns the instance, then runs FadeRoutine on the GameManager, so the routine does not depend on
 * the faded object to host it. Without a GameManager it jumps straight to the end state.
 * FadeOutAndDestroy is a fade to zero whose callback destroys the object.
 */
#include "game/rendering/ZembaShaderExtensions.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/GameManager.h"
#include "game/rendering/ZembaMaterialOverrider.h"

namespace zemba {
namespace {

using K = ZembaShaderUtilities::ZembaToonKeywords;

// The overrider holding the renderer's own material instance, added if it has none; null when the
// renderer draws nothing, so there is nothing to fade.
ZembaMaterialOverrider* OverriderFor(MeshRenderer& renderer) {
    if (auto* o = renderer.GetComponent<ZembaMaterialOverrider>()) return o;
    if (renderer.sharedMaterial.empty() || !Material::Find(renderer.sharedMaterial)) return nullptr;
    // Fade reads overriddenMaterial straight after this, so it counts on the new component's Awake
    // having run by then.
    return renderer.gameObject().AddComponent<ZembaMaterialOverrider>();
}

Material* InstanceOf(const Ref<ZembaMaterialOverrider>& overrider) {
    const ZembaMaterialOverrider* o = overrider.Get();
    return o ? o->overriddenMaterial : nullptr;
}

// Writes the exact target, which the loop in FadeRoutine never reaches because it stops once
// elapsed gets to duration. A fade that ends at 0.5 stays on the transparent shader.
void Land(Material& material, float to) {
    material.SetFloat(K::alpha(), to);
    if (to >= 1.0f || Math::Approximately(to, 1.0f)) ZembaShaderExtensions::SetZembaShader(material, ZembaShaderType::Opaque);
}

// Holds the overrider, not its material: if the overrider goes mid-fade, its instance went with it.
Routine FadeRoutine(Ref<MeshRenderer> renderer, Ref<ZembaMaterialOverrider> overrider, float from, float to,
                    float duration, std::function<void(MeshRenderer*)> callback) {
    if (Material* m = InstanceOf(overrider)) ZembaShaderExtensions::SetZembaShader(*m, ZembaShaderType::Transparent);
    float elapsed = 0.0f;
    // Fading from 1 to 0 over 1 second, an elapsed time of 0.25 gives 0.75. A duration of 0 skips
    // the loop, and with it the division, and goes straight to Land.
    while (elapsed < duration) {
        // A renderer destroyed during the fade ends the routine without calling the callback.
        if (!renderer) co_return;
        if (Material* m = InstanceOf(overrider))
            m->SetFloat(K::alpha(), from + Math::Clamp(elapsed / duration, 0.0f, 1.0f) * (to - from));
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    if (!renderer) co_return;
    if (Material* m = InstanceOf(overrider)) Land(*m, to);
    // Gives the final alpha one frame before the callback acts. The renderer may disappear in that
    // frame, so the callback has to accept null.
    co_await NextFrame{};
    if (callback) callback(renderer.Get());
}

}  // namespace

void ZembaShaderExtensions::SetZembaShader(Material& material, ZembaShaderType shaderType) {
    material.SetShader(shaderType == ZembaShaderType::Opaque ? ZembaShaderUtilities::opaqueShader()
                                                             : ZembaShaderUtilities::transparentShader());
}

void ZembaShaderExtensions::Fade(MeshRenderer* renderer, float to, float duration, std::function<void(MeshRenderer*)> callback) {
    if (!renderer) return;
    ZembaMaterialOverrider* overrider = OverriderFor(*renderer);
    Material* m = overrider ? overrider->overriddenMaterial : nullptr;
    // With no material there is nothing to change, but the routine still runs for its full time
    // and the callback still fires.
    const float from = m ? m->GetFloat(K::alpha()) : 1.0f;
    if (GameManager* gm = GameManager::instance()) {
        // A negative duration counts as 0.
        gm->StartRoutine(FadeRoutine(renderer, overrider, from, to, std::max(0.0f, duration), std::move(callback)));
        return;
    }
    // No routine can run here, so the target is applied at once and the callback runs before Fade
    // returns.
    if (m) {
        SetZembaShader(*m, ZembaShaderType::Transparent);
        Land(*m, to);
    }
    if (callback) callback(renderer);
}

void ZembaShaderExtensions::FadeOutAndDestroy(MeshRenderer* renderer, float duration) {
    // The material instance goes with the object: its overrider destroys it.
    Fade(renderer, 0.0f, duration, [](MeshRenderer* r) {
        if (r) Object::Destroy(&r->gameObject());
    });
}

}  // namespace zemba
