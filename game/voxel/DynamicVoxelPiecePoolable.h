// A debris cube thrown off a car for a carved voxel: placed on the voxel, coloured like it, launched
// away from the blast point (farther voxels fly harder) and left to tumble under physics. A few seconds
// later it shrinks away and goes back to its pool. The collision carver hands these out.
//
// Schedule, from ejectTimestamp (the eject time plus a random 0..1 s, so a burst does not vanish in
// one frame): full size for 3 s, shrinking to nothing over the next 0.5 s, invisible for 3 s more,
// then back in the pool (so a piece lives 6.5 to 7.5 s).
#pragma once

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/framework/Pooling.h"

namespace zemba {

class MeshRenderer;
class Rigidbody;

class DynamicVoxelPiecePoolable : public StandardPoolable {
public:
    static constexpr float FULL_SIZE_TIME = 3.0f;   // seconds after ejectTimestamp
    static constexpr float SHRINK_DURATION = 0.5f;
    static constexpr float RETURN_TIME = 3.5f;      // seconds after the shrinking began

    float ejectForce = 0.0f;      // authored: launch acceleration per unit of distance from the blast point
    float ejectTorque = 0.0f;     // authored: spin acceleration per unit of distance from the blast point
    float ejectTimestamp = 0.0f;  // game time the lifetime is measured from
    glm::vec3 originalScale{1.0f};  // the template's local scale

    // Right after the piece is taken from its pool: world position and rotation, world blast point,
    // and the render material of the voxel it replaces.
    void Eject(glm::vec3 position, glm::quat rotation, glm::vec3 explosionPoint, std::string_view material);

    // The size factor at `t` seconds after ejectTimestamp: 1 until 3 s, down to 0 at 3.5 s.
    static float ScaleFactor(float t);

    void Awake() override;
    void Update() override;

private:
    void OnReturned(StandardPoolable*);

    MeshRenderer* rd = nullptr;
    Rigidbody* rb = nullptr;
};

}  // namespace zemba
