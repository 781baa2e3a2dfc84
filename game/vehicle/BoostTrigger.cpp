/*
 * Kicks a car when it enters the pad and remembers it, then each frame forgets the cars that have
 * driven off. The list itself is the cooldown: entry skips a car found in it, and Update takes
 * cars out again.
 */
#include "game/vehicle/BoostTrigger.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/audio/AudioSource.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {

void BoostTrigger::Awake() {
    boosted.clear();
    boosted.reserve(EXPECTED_VEHICLES);
}

void BoostTrigger::OnTriggerEnter(Collider& other) {
    VehicleController* vehicle = nullptr;
    if (!ZembaMiscExtensions::TryGetRigidbodyComponent(&other, vehicle)) return;
    if (std::find(boosted.begin(), boosted.end(), vehicle) != boosted.end()) return;
    boosted.emplace_back(vehicle);
    vehicle->Boost(boost);
    if (boostSound) boostSound->Play();
}

void BoostTrigger::Update() {
    const glm::vec3 pad = transform().position();
    std::erase_if(boosted, [&](const Ref<VehicleController>& ref) {
        const VehicleController* vehicle = ref.Get();
        // An entry whose reference gives null is dropped too, before anything reads its position.
        if (!vehicle) return true;
        const glm::vec3 p = vehicle->transform().position();
        // Height is ignored: with the default 4, a car 3 away in x and 4 in z is 5 away and
        // forgotten.
        return glm::distance(glm::vec2(p.x, p.z), glm::vec2(pad.x, pad.z)) > forgetDistance;
    });
}

}  // namespace zemba
