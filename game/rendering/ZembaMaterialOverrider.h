// Gives one renderer its own toon material instance and every toon property as a setter, a getter and
// a timed animation. Alpha below 1 moves the material to the transparent variant (queue
// transparentQueue), alpha 1 back to the opaque one (queue opaqueQueue). Outline values go through a
// per-renderer property block, so they never touch the material. The instance is owned here and
// destroyed with this component (the renderer then draws its shared material again).
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {

class Material;
class Texture;

class ZembaMaterialOverrider : public Component {
public:
    // ---- authored ----
    int opaqueQueue = 2450;
    int transparentQueue = 3000;
    bool overrideDefaultOutlineProperties = false;
    float defaultOutlineThickness = 1.5f;
    float defaultOutlineAlpha = 1.0f;
    glm::vec4 defaultOutlineColor{0.08f, 0.06f, 0.1f, 1.0f};

    Ref<MeshRenderer> overriddenRenderer;
    Material* overriddenMaterial = nullptr;  // owned
    MaterialPropertyBlock outlinePropertyBlock;
    RoutineHandle pulseRoutine;

    void Awake() override;
    void OnDestroy() override;

    void SetTint(glm::vec4 color);
    glm::vec4 GetTint() const;
    void SetMaskColor(glm::vec4 color);
    glm::vec4 GetMaskColor() const;
    void SetTexture(const Texture* texture);  // null: plain white
    const Texture* GetTexture() const;
    void SetAlpha(float value);
    float GetAlpha() const;
    void SetExposure(float value);
    float GetExposure() const;
    void SetPulse(float value);
    float GetPulse() const;
    void SetPulseColor(glm::vec4 color);
    glm::vec4 GetPulseColor() const;

    void SetOutlineColor(glm::vec4 color);
    void SetOutlineThickness(float value);
    void SetOutlineAlpha(float value);

    TweenHandle AnimateAlpha(float to, float duration);
    TweenHandle AnimateExposure(float to, float duration);
    TweenHandle AnimateTint(glm::vec4 to, float duration);
    TweenHandle AnimateOutlineThickness(float from, float to, float duration);
    TweenHandle AnimateOutlineAlpha(float from, float to, float duration);
    TweenHandle AnimatePulse(float from, float to, float duration);

    // Pulses `count` times: "_pulse" 1 for `delay` seconds, then 0 for `delay` seconds. Restarts a
    // running pulse; a count of 0 or less does nothing.
    void TriggerPulse(int count, float delay);

private:
    Routine PulseRoutine(int count, float delay);
    void ApplyBlock();
    std::string sharedName;  // what the renderer drew before the instance
    float outlineThickness = 0.0f;
    float outlineAlpha = 1.0f;
};

}  // namespace zemba
