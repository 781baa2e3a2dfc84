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

Routine FadeRoutine(Ref<MeshRenderer> renderer, float from, float to, float duration,
                    std::function<void(MeshRenderer*)> callback) {
    using K = ZembaShaderUtilities::ZembaToonKeywords;
    if (MeshRenderer* r = renderer.Get())
        if (Material* m = ZembaShaderExtensions::MaterialOf(*r)) ZembaShaderExtensions::SetZembaShader(*m, ZembaShaderType::Transparent);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        MeshRenderer* r = renderer.Get();
        if (!r) co_return;
        if (Material* m = ZembaShaderExtensions::MaterialOf(*r))
            m->SetFloat(K::alpha(), from + Math::Clamp(elapsed / duration, 0.0f, 1.0f) * (to - from));
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    MeshRenderer* r = renderer.Get();
    if (!r) co_return;
    if (Material* m = ZembaShaderExtensions::MaterialOf(*r)) {
        m->SetFloat(K::alpha(), to);
        if (to >= 1.0f || Math::Approximately(to, 1.0f)) ZembaShaderExtensions::SetZembaShader(*m, ZembaShaderType::Opaque);
    }
    co_await NextFrame{};
    if (callback) callback(renderer.Get());
}

}  // namespace

void ZembaShaderExtensions::SetZembaShader(Material& material, ZembaShaderType shaderType) {
    material.SetShader(shaderType == ZembaShaderType::Opaque ? ZembaShaderUtilities::opaqueShader()
                                                             : ZembaShaderUtilities::transparentShader());
}

Material* ZembaShaderExtensions::MaterialOf(const MeshRenderer& renderer) {
    if (const auto* o = renderer.GetComponent<ZembaMaterialOverrider>(); o && o->overriddenMaterial) return o->overriddenMaterial;
    return renderer.sharedMaterial.empty() ? nullptr : Material::Find(renderer.sharedMaterial);
}

void ZembaShaderExtensions::Fade(MeshRenderer* renderer, float to, float duration, std::function<void(MeshRenderer*)> callback) {
    if (!renderer) return;
    Material* m = MaterialOf(*renderer);
    const float from = m ? m->GetFloat(ZembaShaderUtilities::ZembaToonKeywords::alpha()) : 1.0f;
    if (GameManager* gm = GameManager::instance()) {
        gm->StartRoutine(FadeRoutine(renderer, from, to, std::max(0.0f, duration), std::move(callback)));
        return;
    }
    if (m) {
        m->SetFloat(ZembaShaderUtilities::ZembaToonKeywords::alpha(), to);
        SetZembaShader(*m, to >= 1.0f ? ZembaShaderType::Opaque : ZembaShaderType::Transparent);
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
