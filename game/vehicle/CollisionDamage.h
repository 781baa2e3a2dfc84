// One hit, whatever dealt it (ramming, turret fire, explosions, breakable scenery). Copied by value
// everywhere; the receiver's armour reduces `damage` in its own copy on the way to its listeners.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zemba {

struct CollisionDamage {
    bool applyForce = false;     // push the car, cost it grip, a light haptic pulse on the player's car
    bool showIndicator = false;  // show a floating damage number
    float damage = 0.0f;         // hit points
    glm::vec3 point{0.0f};       // world, where the hit landed
    glm::vec3 direction{0.0f};   // world, unit: the way the hit travelled
    Ref<GameObject> source;      // who dealt it
};

}  // namespace zemba
