/*
 * Keeps the "alive/total" foe label. Registering a foe raises both numbers, and its destroyed
 * event lowers only the first while moving the car from the foes list to the fallen one.
 */
#include "game/battle/FoeCounterDisplayer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void FoeCounterDisplayer::Awake() {
    MonoSingleton::Awake();
    UpdateLabel();
}

void FoeCounterDisplayer::OnDestroy() {
    // Only the foes still standing need this; a fallen one was unsubscribed when it was destroyed.
    for (const Ref<VehicleUnit>& foe : foes)
        if (VehicleUnit* unit = foe.Get()) unit->VehicleUnitDestroyedEvent.Remove(this, &FoeCounterDisplayer::OnFoeDestroyed);
    foes.clear();
}

void FoeCounterDisplayer::RegisterFoe(VehicleUnit* foe) {
    if (!foe) return;
    auto known = [foe](const Ref<VehicleUnit>& r) { return r.Get() == foe; };
    // The fallen are searched too, so a wreck registered again does not count as a new foe.
    if (std::any_of(foes.begin(), foes.end(), known) || std::any_of(fallen.begin(), fallen.end(), known)) return;
    foes.emplace_back(foe);
    ++aliveFoeCount;
    ++maxFoeCount;
    foe->VehicleUnitDestroyedEvent.Add(this, &FoeCounterDisplayer::OnFoeDestroyed);
    UpdateLabel();
}

void FoeCounterDisplayer::OnFoeDestroyed(VehicleUnit* foe) {
    // Unsubscribing here keeps a repeated event from lowering the count twice for one car.
    foe->VehicleUnitDestroyedEvent.Remove(this, &FoeCounterDisplayer::OnFoeDestroyed);
    std::erase_if(foes, [foe](const Ref<VehicleUnit>& r) { return r.Get() == foe; });
    fallen.emplace_back(foe);
    --aliveFoeCount;
    UpdateLabel();
}

void FoeCounterDisplayer::UpdateLabel() {
    RichTextLabel* label = counterLabel.Get();
    if (!label) return;
    char text[24];
    // An int takes at most 11 characters, so both numbers and the slash need 23 of the 24.
    char* end = std::to_chars(text, text + 11, aliveFoeCount).ptr;
    *end++ = '/';
    end = std::to_chars(end, text + sizeof text, maxFoeCount).ptr;
    label->SetText(std::string(text, end));
}

}  // namespace zemba
