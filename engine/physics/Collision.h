// Contact reports. After each step the physics world compares which collider pairs touch with the
// step before and calls, on the components of each side's receiving object:
//   ICollisionHandler: OnCollisionEnter / Stay / Exit, once per solid collider pair (so two bodies
//     touching with three collider pairs give three enters in that step);
//   ITriggerHandler:   OnTriggerEnter / Exit, once per pair in which at least one collider is a trigger.
// The receiving object is the side's rigid body's object, or the collider's own object when it has
// no body. Components implement the interfaces beside Component; they are called whether or not they
// are enabled (as event handlers are) and may destroy objects, switch bodies kinematic or add forces
// (those act in the next step). A pair needs at least one body: two bodiless colliders never report,
// and solid pairs need a dynamic (non-kinematic) body. A collider leaving the world ends its pairs
// without an exit report.
#pragma once

#include <array>

#include <glm/vec3.hpp>

namespace zemba {

class Collider;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0.0f};   // world, midway between the two surfaces
    glm::vec3 normal{0.0f};  // world, unit: from the other collider toward the receiving one
    float separation = 0.0f; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int MAX_CONTACTS = 4;

    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body (null when bodiless)
    Collider* thisCollider = nullptr;
    Rigidbody* thisRigidbody = nullptr;
    // Other's velocity minus this one's at the first contact point, as they were before the step.
    glm::vec3 relativeVelocity{0.0f};
    // Total impulse the step's contacts put on this side (N·s), along the contact normals.
    glm::vec3 impulse{0.0f};
    int contactCount = 0;               // 0 in exit reports
    std::array<ContactPoint, MAX_CONTACTS> contacts{};

    const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

class ICollisionHandler {
public:
    virtual ~ICollisionHandler() = default;
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace zemba
