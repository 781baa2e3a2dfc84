// Finds the component behind any collider of a rigid body: hits, triggers and blasts meet one of a
// car's many colliders and need its VehicleUnit, damage receiver and the like.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace zemba {

class ZembaMiscExtensions final {
public:
    ZembaMiscExtensions() = delete;

    // False (component = null) when the collider has no attached body or the body's object has no T.
    template <class T>
    static bool TryGetRigidbodyComponent(const Collider* collider, T*& component) {
        component = nullptr;
        if (!collider) return false;
        Rigidbody* body = collider->attachedRigidbody();
        if (!body) return false;
        component = body->gameObject().GetComponent<T>();
        return component != nullptr;
    }
};

}  // namespace zemba
