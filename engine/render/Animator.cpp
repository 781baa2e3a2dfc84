/*
 * Stores named floats and a clip clock. Reads and writes look a parameter up by linear search, a
 * miss is logged once per name, and Update advances the clock.
 */
#include "engine/render/Animator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zemba {

void Animator::AddFloatParameter(std::string name, float defaultValue) {
    // Adding a name again resets its value instead of making a second entry, so names stay unique.
    if (Parameter* p = Find(name)) {
        p->value = defaultValue;
        return;
    }
    parameters.push_back({std::move(name), defaultValue});
}

// The result points into the vector, so an AddFloatParameter that grows it leaves the pointer
// dangling.
Animator::Parameter* Animator::Find(std::string_view name) {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}
const Animator::Parameter* Animator::Find(std::string_view name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool Animator::HasParameter(std::string_view name) const { return Find(name) != nullptr; }

void Animator::WarnUnknown(std::string_view name) const {
    if (std::find(warned.begin(), warned.end(), name) != warned.end()) return;
    warned.emplace_back(name);
    Debug::LogWarning("Animator on '" + this->name() + "': parameter '" +
                      std::string(name) + "' does not exist.");
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Find(name))
        p->value = value;
    else
        WarnUnknown(name);
}

float Animator::GetFloat(std::string_view name) const {
    if (const Parameter* p = Find(name)) return p->value;
    WarnUnknown(name);
    return 0.0f;
}

// Not wrapped to a clip length; speed 0 holds the time and a negative speed runs it backwards.
void Animator::Update() { clipTime += Time::deltaTime() * speed; }

}  // namespace zemba
