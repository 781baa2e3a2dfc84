/*
 * Moves a renderer onto a private material instance in Awake and hands the shared one back in
 * OnDestroy. In between, the property setters write to that instance, while the outline setters
 * fill a property block and push it to the renderer. The Animate methods are tweens that drive
 * these same setters, so an alpha animation also switches shader variants on its way. TriggerPulse
 * instead runs a routine that flips the pulse value on and off.
 */
#include "game/rendering/ZembaMaterialOverrider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/rendering/ZembaShaderExtensions.h"
#include "game/rendering/ZembaShaderUtilities.h"

namespace zemba {
namespace {
using K = ZembaShaderUtilities::ZembaToonKeywords;
using P = ZembaShaderUtilities::ZembaPassKeywords;
}  // namespace

void ZembaMaterialOverrider::Awake() {
    MeshRenderer* r = GetComponent<MeshRenderer>();
    overriddenRenderer = r;
    if (!r) {
        Debug::LogWarning("ZembaMaterialOverrider on " + gameObject().name() + " has no MeshRenderer beside it");
        // Leaves overriddenMaterial null, which turns the material setters into no-ops and makes
        // their getters return zero or null.
        return;
    }
    // The renderer refers to its material by name, so the name is all that has to be kept for
    // OnDestroy to restore it.
    sharedName = r->sharedMaterial;
    // An empty name and a name that Find does not know end up the same: shared is null and the
    // fallback below is instantiated.
    const Material* shared = sharedName.empty() ? nullptr : Material::Find(sharedName);
    // A renderer without a usable material still gets an instance, of the opaque toon shader.
    Material source(ZembaShaderUtilities::opaqueShader());
    source.name = gameObject().name();
    overriddenMaterial = Material::Instantiate(shared ? *shared : source);
    r->sharedMaterial = overriddenMaterial->name;
    // With the flag off, no outline block is pushed to the renderer here.
    if (overrideDefaultOutlineProperties) {
        SetOutlineColor(defaultOutlineColor);
        SetOutlineThickness(defaultOutlineThickness);
        SetOutlineAlpha(defaultOutlineAlpha);
    }
}

void ZembaMaterialOverrider::OnDestroy() {
    // Restores the old name only while the renderer still draws this instance, so a material that
    // other code assigned in the meantime is kept. The reference can also be empty if the renderer
    // is already gone.
    if (MeshRenderer* r = overriddenRenderer.Get(); r && overriddenMaterial && r->sharedMaterial == overriddenMaterial->name)
        r->sharedMaterial = sharedName;
    // Comes after the name is restored, so the renderer is not left naming a destroyed material.
    Material::Destroy(overriddenMaterial);
    overriddenMaterial = nullptr;
}

// ---- material properties ----

void ZembaMaterialOverrider::SetTint(glm::vec4 c) {
    if (overriddenMaterial) overriddenMaterial->SetColor(K::tint(), c);
}
glm::vec4 ZembaMaterialOverrider::GetTint() const { return overriddenMaterial ? overriddenMaterial->GetColor(K::tint()) : glm::vec4(0.0f); }
void ZembaMaterialOverrider::SetMaskColor(glm::vec4 c) {
    if (overriddenMaterial) overriddenMaterial->SetColor(K::maskColor(), c);
}
glm::vec4 ZembaMaterialOverrider::GetMaskColor() const {
    return overriddenMaterial ? overriddenMaterial->GetColor(K::maskColor()) : glm::vec4(0.0f);
}
void ZembaMaterialOverrider::SetTexture(const Texture* t) {
    if (overriddenMaterial) overriddenMaterial->SetTexture(K::texture(), t);
}
const Texture* ZembaMaterialOverrider::GetTexture() const { return overriddenMaterial ? overriddenMaterial->GetTexture(K::texture()) : nullptr; }
void ZembaMaterialOverrider::SetExposure(float v) {
    if (overriddenMaterial) overriddenMaterial->SetFloat(K::exposure(), v);
}
float ZembaMaterialOverrider::GetExposure() const { return overriddenMaterial ? overriddenMaterial->GetFloat(K::exposure()) : 0.0f; }
void ZembaMaterialOverrider::SetPulse(float v) {
    if (overriddenMaterial) overriddenMaterial->SetFloat(K::pulse(), v);
}
float ZembaMaterialOverrider::GetPulse() const { return overriddenMaterial ? overriddenMaterial->GetFloat(K::pulse()) : 0.0f; }
void ZembaMaterialOverrider::SetPulseColor(glm::vec4 c) {
    if (overriddenMaterial) overriddenMaterial->SetColor(K::pulseColor(), c);
}
glm::vec4 ZembaMaterialOverrider::GetPulseColor() const {
    return overriddenMaterial ? overriddenMaterial->GetColor(K::pulseColor()) : glm::vec4(0.0f);
}
float ZembaMaterialOverrider::GetAlpha() const { return overriddenMaterial ? overriddenMaterial->GetFloat(K::alpha()) : 0.0f; }

void ZembaMaterialOverrider::SetAlpha(float value) {
    Material* m = overriddenMaterial;
    if (!m) return;
    // The shader and queue are touched only when the variant has to change, so a tween calling
    // this each frame switches once. With the default queues, going from opaque to 0.4 sets the
    // transparent shader and queue 3000; a following 0.2 changes only the alpha.
    if (value < 1.0f && m->shader() != ZembaShaderUtilities::transparentShader()) {
        ZembaShaderExtensions::SetZembaShader(*m, ZembaShaderType::Transparent);
        m->SetRenderQueue(transparentQueue);
    } else if ((value >= 1.0f || Math::Approximately(value, 1.0f)) && m->shader() != ZembaShaderUtilities::opaqueShader()) {
        // Also reached by a value a hair below 1 when the material is already transparent, so a
        // tween that ends with a rounding error still returns to the opaque variant.
        ZembaShaderExtensions::SetZembaShader(*m, ZembaShaderType::Opaque);
        m->SetRenderQueue(opaqueQueue);
    }
    // Written whether or not the variant changed, and not clamped: a value above 1 is stored as
    // given.
    m->SetFloat(K::alpha(), value);
}

// ---- outline, through the property block ----

void ZembaMaterialOverrider::ApplyBlock() {
    // One block holds all three outline values, so pushing it after a change to one carries the
    // other two along.
    if (MeshRenderer* r = overriddenRenderer.Get()) r->SetPropertyBlock(outlinePropertyBlock);
}
void ZembaMaterialOverrider::SetOutlineColor(glm::vec4 c) {
    outlinePropertyBlock.SetColor(Shader::PropertyName(P::outlineColor()), c);
    ApplyBlock();
}
void ZembaMaterialOverrider::SetOutlineThickness(float v) {
    // Kept in a field as well because AnimateOutlineThickness reads its current value from there;
    // outlineAlpha serves its own animation the same way.
    outlineThickness = v;
    outlinePropertyBlock.SetFloat(Shader::PropertyName(P::outlineThickness()), v);
    ApplyBlock();
}
void ZembaMaterialOverrider::SetOutlineAlpha(float v) {
    outlineAlpha = v;
    outlinePropertyBlock.SetFloat(Shader::PropertyName(P::outlineAlpha()), v);
    ApplyBlock();
}

// ---- animations ----

TweenHandle ZembaMaterialOverrider::AnimateAlpha(float to, float duration) {
    // No start value is passed, so the fade begins at the alpha GetAlpha reports, and one that
    // interrupts another carries on from where that stood.
    return World::Current().tweens().To<float>(this, [this] { return GetAlpha(); }, [this](float v) { SetAlpha(v); }, to, duration);
}
TweenHandle ZembaMaterialOverrider::AnimateExposure(float to, float duration) {
    return World::Current().tweens().To<float>(this, [this] { return GetExposure(); }, [this](float v) { SetExposure(v); }, to,
                                               duration);
}
TweenHandle ZembaMaterialOverrider::AnimateTint(glm::vec4 to, float duration) {
    // The starting tint is captured at the call. Each step is computed from it, so a tint set by
    // other code during the animation is overwritten.
    const glm::vec4 from = GetTint();
    // The tween runs a number from 0 to 1 instead of the colour itself. The pointer is shared so
    // that the getter sees what the setter last stored, and it lives as long as the two lambdas
    // do.
    auto progress = std::make_shared<float>(0.0f);
    return World::Current().tweens().To<float>(
        this, [progress] { return *progress; },
        [this, progress, from, to](float t) {
            *progress = t;
            // A channel going from 0.2 to 1.0 stands at 0.4 when t is 0.25. The clamp keeps a t
            // outside 0 to 1 from pushing the colour past either end.
            SetTint(from + (to - from) * Math::Clamp01(t));
        },
        1.0f, duration);
}
TweenHandle ZembaMaterialOverrider::AnimateOutlineThickness(float from, float to, float duration) {
    return World::Current()
        .tweens()
        .To<float>(this, [this] { return outlineThickness; }, [this](float v) { SetOutlineThickness(v); }, to, duration)
        .From(from);
}
TweenHandle ZembaMaterialOverrider::AnimateOutlineAlpha(float from, float to, float duration) {
    return World::Current()
        .tweens()
        .To<float>(this, [this] { return outlineAlpha; }, [this](float v) { SetOutlineAlpha(v); }, to, duration)
        .From(from);
}
TweenHandle ZembaMaterialOverrider::AnimatePulse(float from, float to, float duration) {
    return World::Current().tweens().To<float>(this, [this] { return GetPulse(); }, [this](float v) { SetPulse(v); }, to, duration).From(from);
}

void ZembaMaterialOverrider::TriggerPulse(int count, float delay) {
    // Stopping comes before the count check, so a call with a count of 0 ends a running pulse and
    // starts none.
    StopRoutine(pulseRoutine);
    if (count <= 0) return;
    pulseRoutine = StartRoutine(PulseRoutine(count, delay));
}

Routine ZembaMaterialOverrider::PulseRoutine(int count, float delay) {
    // The off phase is waited out after the last pulse too: 3 pulses with a delay of 0.1 take
    // about 0.6 seconds.
    for (int i = 0; i < count; ++i) {
        SetPulse(1.0f);
        co_await WaitForSeconds{delay};
        SetPulse(0.0f);
        co_await WaitForSeconds{delay};
    }
    // Drops the handle of the finished routine, so the next TriggerPulse has nothing old to stop.
    pulseRoutine = {};
}

}  // namespace zemba
