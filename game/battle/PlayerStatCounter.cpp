/*
 * Keeps one damage subscription per car and adds up the hits whose source belongs to this object.
 * Cars arrive by two ways, the static registration event and a sweep of the world in Start, and
 * both end in Follow, which drops repeats.
 */
#include "game/battle/PlayerStatCounter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void PlayerStatCounter::Awake() {
    MonoSingleton::Awake();
    // Listening from Awake catches cars that register before the sweep in Start; one met by both
    // is still followed once.
    VehicleUnit::RegistrationRequestedEvent.Add(this, &PlayerStatCounter::Follow);
}

void PlayerStatCounter::Start() {
    World::Current().ForEachComponent([this](Component* c) {
        if (auto* unit = dynamic_cast<VehicleUnit*>(c)) Follow(unit);
    });
}

void PlayerStatCounter::OnDestroy() {
    VehicleUnit::RegistrationRequestedEvent.Remove(this, &PlayerStatCounter::Follow);
    for (const Ref<VehicleUnit>& unit : followed)
        if (VehicleUnit* u = unit.Get()) u->VehicleUnitDamagedEvent.Remove(this, &PlayerStatCounter::OnCarDamaged);
}

void PlayerStatCounter::Follow(VehicleUnit* unit) {
    // The counter's own car is left out, so damage it does to itself is not counted.
    if (!unit || &unit->gameObject() == &gameObject()) return;
    if (std::find(followed.begin(), followed.end(), unit) != followed.end()) return;
    // Clears out destroyed cars so that the list does not grow with them.
    std::erase_if(followed, [](const Ref<VehicleUnit>& r) { return !r; });
    followed.emplace_back(unit);
    unit->VehicleUnitDamagedEvent.Add(this, &PlayerStatCounter::OnCarDamaged);
}

void PlayerStatCounter::OnCarDamaged(VehicleUnit* victim, CollisionDamage hit) {
    const GameObject* source = hit.source.Get();
    if (!source || !source->transform().IsChildOf(&transform())) return;
    totalDamageDone += hit.damage;
    // The unit reports only hits that landed on a living car, so a wreck is counted by the hit that
    // made it one.
    if (victim->IsValid()) return;
    ++carsWrecked;
    Haptics::PlayImpact(HapticImpact::Heavy);
}

}  // namespace zemba
