/*
 * Connects a component to its object and to the current World. Enabled changes, routines and
 * delayed calls are forwarded to the World with this component as their key, while the named
 * methods themselves stay in a small list here. A name must be registered before CallInvokable can
 * find it.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zemba {

Component::Component() = default;
// Owner, lifecycle flags and invokables keep their defaults. A copied method could still act on
// the source, so the copy has to register its own.
Component::Component(const Component& other) : Object(other), isEnabled(other.isEnabled) {}
Component::~Component() = default;

// Both look-ups dereference the owner, so they are valid only once the component is attached to an
// object.
Transform& Component::transform() const { return owner->transform(); }
const std::string& Component::name() const { return owner->name(); }

void Component::SetEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    // Before attachment only the flag changes, as there is no object in the world to notify.
    if (owner) World::Current().EnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return isEnabled && owner && owner->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) { return World::Current().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) {
    World::Current().StopRoutine(handle);
    handle = {};
}

bool Component::IsRoutineRunning(RoutineHandle handle) { return World::Current().IsRoutineRunning(handle); }

void Component::StopAllRoutines() { World::Current().StopRoutinesOf(this); }

void Component::RegisterInvokable(std::string name, std::function<void()> method) {
    auto it = std::find_if(invokables.begin(), invokables.end(), [&](const auto& p) { return p.first == name; });
    // Registering a name again replaces its method, so each name occurs once in the list.
    if (it != invokables.end())
        it->second = std::move(method);
    else
        invokables.emplace_back(std::move(name), std::move(method));
}

void Component::Invoke(std::string_view name, float delaySeconds) { World::Current().ScheduleInvoke(this, name, delaySeconds); }
void Component::CancelInvoke(std::string_view name) { World::Current().CancelInvoke(this, name); }
bool Component::IsInvoking(std::string_view name) const { return World::Current().IsInvoking(this, name); }

bool Component::HasInvokable(std::string_view name) const {
    return std::any_of(invokables.begin(), invokables.end(), [&](const auto& p) { return p.first == name; });
}

bool Component::CallInvokable(std::string_view name) {
    auto it = std::find_if(invokables.begin(), invokables.end(), [&](const auto& p) { return p.first == name; });
    if (it == invokables.end()) return false;
    auto method = it->second;  // the call may register more and move the list
    method();
    return true;
}

}  // namespace zemba
