/*
 * Drives the speed gauge. Update takes the length of the body's velocity, so sliding and falling
 * count as speed too, sets it and the matching angle as targets of two blendables, and draws the
 * needle and the number from the smoothed values.
 */
#include "game/battle/EnginePowerDisplayer.h"

#include <charconv>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {

float EnginePowerDisplayer::NeedleAngle(float speed, float speedUpperLimit) {
    if (!(speedUpperLimit > 0.0f)) return REST_ANGLE;
    const float r = speed / speedUpperLimit;
    // At 15 m/s with a limit of 30 the angle is 90 - 180 x 0.5 = 0; beyond the limit the needle
    // stays at -90.
    return r > 0.0f ? REST_ANGLE - SWEEP * std::fmin(r, 1.0f) : REST_ANGLE;
}

int EnginePowerDisplayer::ReadOut(float speed) {
    const float kmh = speed * KMH_PER_MS;
    // 9.99 m/s is about 35.96 km/h and reads 35. The clamp keeps the cast in range and the text
    // within six characters.
    return std::isfinite(kmh) ? static_cast<int>(std::fmin(std::fmax(kmh, -99999.0f), 99999.0f)) : 0;
}

void EnginePowerDisplayer::Initialize(VehicleController* vehicle) {
    playerVehicle = vehicle;
    playerGenerator = vehicle ? vehicle->GetComponent<CollisionDamageGenerator>() : nullptr;
}

void EnginePowerDisplayer::Update() {
    const VehicleController* vehicle = playerVehicle.Get();
    if (!vehicle || !vehicle->rb) return;
    const float speed = glm::length(vehicle->rb->velocity());
    const CollisionDamageGenerator* generator = playerGenerator.Get();
    angleBlendable.targetValue = NeedleAngle(speed, generator ? generator->speedUpperLimit : 0.0f);
    speedBlendable.targetValue = speed;
    angleBlendable.Blend(1.0f);
    speedBlendable.Blend(1.0f);
    if (RectTransform* needle = needleRect.Get()) needle->SetLocalAngle(angleBlendable.currentValue);
    const int readOut = ReadOut(speedBlendable.currentValue);
    RichTextLabel* text = speedText.Get();
    // The text is rebuilt only when the whole number changes; shownReadOut starts at -1, so a
    // first reading of 0 is still written.
    if (!text || readOut == shownReadOut) return;
    shownReadOut = readOut;
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, readOut);
    text->SetText(std::string(digits, written.ptr));
}

}  // namespace zemba
