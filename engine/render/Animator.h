// The animation controller as data: named float parameters that game code sets and an authored idle
// clip that plays while the component is enabled. Clips are referenced by name; a back end that skins
// or moves bones reads clipName() and playbackTime(). Disabling the component (SetEnabled(false))
// freezes the clip where it is, which is how the joystick hands its knob back to the player.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace zemba {

class Animator : public Clonable<Animator> {
public:
    Animator() = default;
    explicit Animator(std::string idleClip) : idle(std::move(idleClip)) {}

    // ---- authored ----
    void AddFloatParameter(std::string name, float defaultValue = 0.0f);
    const std::string& idleClip() const { return idle; }
    void SetIdleClip(std::string clip) { idle = std::move(clip); }

    // ---- parameters ----
    // A name the controller does not declare is an authoring fault: a warning (once per name), then the
    // set is ignored and the get reads 0.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // ---- playback ----
    const std::string& clipName() const { return idle; }
    float playbackTime() const { return clipTime; }  // seconds the clip has played (game time)
    float speed = 1.0f;

    void Update() override;

private:
    struct Parameter {
        std::string name;
        float value;
    };
    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    void WarnUnknown(std::string_view name) const;

    std::string idle;
    std::vector<Parameter> parameters;
    mutable std::vector<std::string> warned;
    float clipTime = 0.0f;
};

}  // namespace zemba
