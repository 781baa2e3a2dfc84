// The authored numbers of the arena's pickups and pads, read once from content/tuning/pickups.json
// through the content loader: one line naming the file and the field for a bad value, which keeps the
// default written here. The pickup and pad templates (game/car/CarEffectTemplates.h) and the car
// templates' CollectableEjector take their values from it.
#pragma once

#include <filesystem>

#include <glm/vec3.hpp>

#include "engine/storage/ContentLoader.h"

namespace zemba {

struct ArenaPickupTuning {
    static constexpr const char* FILE = "tuning/pickups.json";

    struct RepairPickup {
        float ejectForce = 400.0f;   // launch acceleration for one physics step, world units/s²
        float repairRatio = 0.2f;    // of the collecting car's maxHP
        float mass = 2.0f;           // kg
        float triggerRadius = 1.1f;  // world units: how close a car's collider must come
    } repairPickup;

    struct CollectableEjector {
        float ejectThreshold = 30.0f;  // hit points lost between two pickups
    } collectableEjector;

    struct BoostPad {
        float boost = 600.0f;          // forward acceleration for one physics step, world units/s²
        float forgetDistance = 4.0f;   // world units, horizontal, from the pad's centre
        glm::vec3 triggerSize{2.6f, 1.2f, 2.6f};  // the trigger box, world units, standing on the pad
    } boostPad;

    // The file's values, loaded on first use.
    static const ArenaPickupTuning& Get();
    static ArenaPickupTuning Load(const std::filesystem::path& path);
};

ZEMBA_RECORD(ArenaPickupTuning::RepairPickup, (ejectForce, Check::Between(0, 100000)), (repairRatio, Check::Between(0, 10)),
             (mass, Check::Between(0.01, 1000)), (triggerRadius, Check::Between(0.05, 20)))
ZEMBA_RECORD(ArenaPickupTuning::CollectableEjector, (ejectThreshold, Check::Between(0.001, 1e9)))
ZEMBA_RECORD(ArenaPickupTuning::BoostPad, (boost, Check::Between(0, 100000)), (forgetDistance, Check::Between(0, 1000)),
             (triggerSize, Check::Between(0.01, 100)))
ZEMBA_RECORD(ArenaPickupTuning, repairPickup, collectableEjector, boostPad)

}  // namespace zemba
