/*
 * Loads a car's tuning through the content loader with every field required, and derives mount
 * points and ride height from the wheel numbers.
 */
#include "game/vehicle/VehicleTuning.h"

namespace zemba {

VehicleTuning VehicleTuning::Load(const std::string& path) {
    return ContentLoader::Load<VehicleTuning>(path, ContentFields::Required);
}

VehicleTuning VehicleTuning::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    return ContentLoader::FromJson<VehicleTuning>(json, fileLabel, ContentFields::Required);
}

std::array<glm::vec3, 4> VehicleTuning::WheelMounts() const {
    const auto& w = wheels;
    return {glm::vec3{-w.track, w.mountHeight, w.frontZ}, glm::vec3{w.track, w.mountHeight, w.frontZ},
            glm::vec3{-w.track, w.mountHeight, w.rearZ}, glm::vec3{w.track, w.mountHeight, w.rearZ}};
}

// The mount's target compression above a radius of tyre.
float VehicleTuning::RestHeight() const {
    // With the header's defaults: 0.35 + 0.3 * (1 - 0.5) - 0.15 = 0.35 above the ground.
    const auto& w = wheels;
    return w.radius + w.suspensionDistance * (1.0f - w.targetPosition) - w.mountHeight;
}

}  // namespace zemba
