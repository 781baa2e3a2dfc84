/*
 * Runs one debris cube through its life: launch, full size, shrinking, return to the pool. Eject
 * sets the start time, Update derives the size and the return from it, and the return handler
 * undoes what the flight changed so the piece can be reused.
 */
#include "game/voxel/DynamicVoxelPiecePoolable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/MeshRenderer.h"

namespace zemba {

namespace {
// Longer than any voxel material's name, so setting a piece's material never allocates in play.
constexpr std::size_t MATERIAL_NAME_CAPACITY = 64;
}  // namespace

void DynamicVoxelPiecePoolable::Awake() {
    rb = GetComponent<Rigidbody>();
    rd = GetComponent<MeshRenderer>();
    if (rd) rd->sharedMaterial.reserve(MATERIAL_NAME_CAPACITY);
    PoolReturnEvent.Add(this, &DynamicVoxelPiecePoolable::OnReturned);
    originalScale = transform().localScale();
}

void DynamicVoxelPiecePoolable::Eject(glm::vec3 position, glm::quat rotation, glm::vec3 explosionPoint,
                                       std::string_view material) {
    transform().SetPositionAndRotation(position, rotation);
    if (rd) rd->sharedMaterial.assign(material);
    const glm::vec3 d = position - explosionPoint;
    if (rb) {
        // The offset is not normalised, so the kick grows with distance: 2 units away gets 2 ×
        // ejectForce, and a voxel exactly at the point gets none.
        rb->AddForce(d * ejectForce, ForceMode::Acceleration);
        rb->AddTorque(d * ejectTorque, ForceMode::Acceleration);
    }
    ejectTimestamp = Time::time() + Random::Range(0.0f, 1.0f);
}

float DynamicVoxelPiecePoolable::ScaleFactor(float t) {
    if (t < FULL_SIZE_TIME) return 1.0f;
    // At t = 3.25 this gives 1 - 0.25 / 0.5 = 0.5; past 3.5 the clamp keeps the scale from turning
    // negative.
    return std::max(0.0f, 1.0f - (t - FULL_SIZE_TIME) / SHRINK_DURATION);
}

void DynamicVoxelPiecePoolable::Update() {
    // Can be negative at first, since the timestamp may lie up to a second ahead; the piece then
    // simply stays at full size.
    const float t = Time::time() - ejectTimestamp;
    if (t < FULL_SIZE_TIME) return;
    transform().SetLocalScale(ScaleFactor(t) * originalScale);
    if (t - FULL_SIZE_TIME > RETURN_TIME) Dispose();
}

void DynamicVoxelPiecePoolable::OnReturned(StandardPoolable*) {
    if (rb) rb->Stop();
    transform().SetLocalScale(originalScale);
}

}  // namespace zemba
