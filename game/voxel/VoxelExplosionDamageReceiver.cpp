#include "game/voxel/VoxelExplosionDamageReceiver.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/voxel/VoxelColliderGenerator.h"

namespace zemba {

glm::vec3 VoxelExplosionDamageReceiver::NearestPointOnBox(const glm::mat4& boxToWorld, glm::vec3 point) {
    const glm::vec3 local = glm::vec3(glm::inverse(boxToWorld) * glm::vec4(point, 1.0f));
    const glm::vec3 clamped = glm::clamp(local, glm::vec3(-0.5f), glm::vec3(0.5f));
    return glm::vec3(boxToWorld * glm::vec4(clamped, 1.0f));
}

std::optional<VoxelExplosionDamageReceiver::Hit> VoxelExplosionDamageReceiver::FindHit(glm::vec3 explosion, glm::vec3 carPosition,
                                                                                      std::span<const glm::mat4> boxToWorld) {
    if (boxToWorld.empty()) return std::nullopt;
    const float height = carPosition.y + 1.0f;
    const glm::vec3 reference(explosion.x, height, explosion.z);
    int nearest = 0;
    float best = INFINITY;
    for (std::size_t i = 0; i < boxToWorld.size(); ++i) {
        const glm::vec3 centre(boxToWorld[i][3]);
        const glm::vec3 d = centre - reference;
        const float distance = glm::dot(d, d);
        if (distance < best) {  // strictly: the first of equally near boxes stays
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    const glm::vec3 direction = Math::NormalizeSafe(glm::vec3(carPosition.x - explosion.x, 0.0f, carPosition.z - explosion.z));
    // A probe 10 units back toward the explosion lands the hit on the box face that looks at it.
    const glm::vec3 q = NearestPointOnBox(boxToWorld[static_cast<std::size_t>(nearest)], reference - 10.0f * direction);
    return Hit{glm::vec3(q.x, height, q.z), direction, nearest};
}

void VoxelExplosionDamageReceiver::Awake() { damageReceiver = GetComponent<CollisionDamageReceiver>(); }

VoxelColliderGenerator* VoxelExplosionDamageReceiver::FindGenerator() {
    if (VoxelColliderGenerator* known = generator.Get()) return known;
    VoxelColliderGenerator* found = GetComponentInChildren<VoxelColliderGenerator>(true);
    generator = found;
    return found;
}

int VoxelExplosionDamageReceiver::ColliderCount() {
    const VoxelColliderGenerator* g = FindGenerator();
    return g ? static_cast<int>(g->boxColliders().size()) : 0;
}

void VoxelExplosionDamageReceiver::TakeDamage(glm::vec3 point, float damageRatio) {
    const VoxelColliderGenerator* g = FindGenerator();
    if (g == nullptr) return;  // no body yet (or any more): this blast misses the car
    // Switched-off boxes sit this blast out; they take part again when their cells come back.
    activeMatrices.clear();
    activeMatrices.reserve(g->boxColliders().size());  // once per car: the box count never grows
    for (const BoxCollider* box : g->boxColliders()) {
        const GameObject& object = box->gameObject();
        if (!object.activeInHierarchy() || !box->enabled()) continue;
        glm::mat4 placed = object.transform().localToWorldMatrix();
        // The collider's own centre and size inside its object (both default: centre 0, size 1).
        placed = placed * glm::mat4(glm::vec4(box->size().x, 0, 0, 0), glm::vec4(0, box->size().y, 0, 0),
                                     glm::vec4(0, 0, box->size().z, 0), glm::vec4(box->center(), 1.0f));
        activeMatrices.push_back(placed);
    }
    const glm::vec3 car = transform().position();
    const std::optional<Hit> hit = FindHit(point, car, activeMatrices);
    if (!hit) return;  // no box on: this blast misses the car
    referencePoint = glm::vec3(point.x, car.y + 1.0f, point.z);
    if (!damageReceiver) return;
    CollisionDamage record;
    record.applyForce = false;
    record.showIndicator = false;
    record.damage = damageRatio;
    record.point = hit->point;
    record.direction = hit->direction;
    record.source = &gameObject();
    damageReceiver->TakeDamage(record);
}

}  // namespace zemba
