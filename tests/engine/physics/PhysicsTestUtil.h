// Small builders for physics tests: boxes and spheres with or without a body, and stepping.
#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace zemba::test {

inline constexpr double STEP = 0.02;

// A box collider of `size` at `position`; with a body of `mass` when mass > 0.
inline GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, float mass = 0.0f, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    if (mass > 0.0f) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
}

inline GameObject* Sphere(const std::string& name, glm::vec3 position, float radius, float mass = 0.0f) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    if (mass > 0.0f) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
}

inline GameObject* Ground(float top = 0.0f) { return Box("Ground", {0.0f, top - 1.0f, 0.0f}, {200.0f, 2.0f, 200.0f}); }

inline void Steps(World& world, int count) { world.RunFrames(count, STEP); }

}  // namespace zemba::test
