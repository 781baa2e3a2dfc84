// A car's entry for area damage (meteor blasts): the hit is placed on the face of the car's nearest
// active collision box that looks toward the explosion, and goes into the car's damage receiver (its
// armour applies there) like any other hit, on to hit points and the voxel carver.
//
// Decisions:
// - The collider generator is found on use, among this object's descendants, and found again when it
//   is gone: car assembly builds and initialises the body after this component was created, and a
//   preview rebuilt on a card press replaces it, so a generator (or its boxes) looked for only at
//   creation would leave the car immune to blasts.
// - Every box the generator made takes part, blast by blast; boxes that are switched off (their cells
//   empty) are skipped, so a car whose cells empty and refill (repairs, a respawn) is hit again once
//   they are back.
// - Of boxes at equal distance the first in cell order is taken, so a replay hits the same box.
// - The geometry is a pure function (FindHit) of the boxes' world matrices, testable without physics.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class CollisionDamageReceiver;
class VoxelColliderGenerator;

class VoxelExplosionDamageReceiver : public Component {
public:
    struct Hit {
        glm::vec3 point;      // world: on the facing side of the nearest box, at the reference height
        glm::vec3 direction;  // world, horizontal, unit (or zero): from the explosion toward the car
        int box;              // which of the boxes
    };

    // A box is a unit cube (collider size 1, centre 0) placed by its world matrix; the caller passes
    // the active ones. None when there is no box.
    static std::optional<Hit> FindHit(glm::vec3 explosion, glm::vec3 carPosition, std::span<const glm::mat4> boxToWorld);
    // The point of a box (as above) nearest to `point`; the point itself when inside.
    static glm::vec3 NearestPointOnBox(const glm::mat4& boxToWorld, glm::vec3 point);

    // `point`: the explosion, world; `damageRatio`: its damage in hit points, passed on unchanged.
    void TakeDamage(glm::vec3 point, float damageRatio);

    glm::vec3 lastDamagePoint() const { return referencePoint; }
    // The boxes blasts are placed on, switched off or not (0 while the car has no body).
    int ColliderCount();

    void Awake() override;

private:
    VoxelColliderGenerator* FindGenerator();

    glm::vec3 referencePoint{0.0f};
    CollisionDamageReceiver* damageReceiver = nullptr;
    // The boxes live on the car body, which may come later (assembly) or go (a preview rebuilt)
    // while this root stays.
    Ref<VoxelColliderGenerator> generator;
    std::vector<glm::mat4> activeMatrices;  // per blast; capacity of the whole box list
};

}  // namespace zemba
