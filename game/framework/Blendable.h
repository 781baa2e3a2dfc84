// Small value holders that ease toward a target once per frame (or physics step) with the shared decay
// rule. They are plain members of the component that owns them; the owner calls Blend.
#pragma once

#include <algorithm>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {

template <class T>
class BaseBlendable {
public:
    T currentValue{};
    T targetValue{};
    float smoothing = 0.0f;  // per second; negative is taken as 0 (and stored so)
    bool useUnscaledTime = false;

    virtual ~BaseBlendable() = default;

    // Advances one frame; inside a physics step the frame time is the fixed step.
    void Blend(float multiplier = 1.0f) {
        if (smoothing < 0.0f) smoothing = 0.0f;
        float dt = (useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * multiplier;
        DoBlend(dt);
    }
    void Snap(T value) {
        currentValue = value;
        targetValue = value;
    }

protected:
    virtual void DoBlend(float dt) = 0;
};

class BlendableFloat : public BaseBlendable<float> {
protected:
    void DoBlend(float dt) override { currentValue = ZembaUtilities::Decay(currentValue, targetValue, smoothing, dt); }
};

class BlendableVector3 : public BaseBlendable<glm::vec3> {
protected:
    void DoBlend(float dt) override { currentValue = ZembaUtilities::Decay(currentValue, targetValue, smoothing, dt); }
};

// Unlike the others this moves a linear fraction smoothing * dt per call: it reaches the target in
// one call whenever that product is 1 or more.
class BlendableQuaternion : public BaseBlendable<glm::quat> {
public:
    BlendableQuaternion() {
        currentValue = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        targetValue = currentValue;
    }

protected:
    void DoBlend(float dt) override { currentValue = Math::Slerp(currentValue, targetValue, smoothing * dt); }
};

}  // namespace zemba
