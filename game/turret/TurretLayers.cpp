/*
 * Resolves layer names through the collision matrix, into one combined bit mask or a single layer
 * number.
 */
#include "game/turret/TurretLayers.h"

#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"

namespace zemba {

std::uint32_t TurretLayerMask(const std::vector<std::string>& layerNames) {
    std::uint32_t mask = 0;
    // Layers 0 and 3 give 1 | 8 = 9; a negative result is skipped, as it cannot be a shift count.
    for (const std::string& name : layerNames)
        if (const int layer = Physics::collisionMatrix().NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

int TurretLayer(std::string_view name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    return layer >= 0 ? layer : 0;
}

}  // namespace zemba
