// The templates around a car's look and the arena's pickups, built in code from
// content/tuning/car_feedback.json, content/tuning/pickups.json and the voxel art of
// content/data/props.json, and kept in the template registry under their names:
//   "TireSmoke"          a wheel's smoke: a looping puff that plays while the wheel slips
//   "SkidTrail"          a skid mark: a flat dark trail on a TrailRendererPoolable (SkidTrailRecipe)
//   "PickupCollection"   the burst and chime where a repair pickup is taken; plays at once and removes
//                        itself
//   "BreakableExplosion" the burst of a breaking prop: a child of the prop (its Breakable's explosionFX)
//                        that waits for the break to play it, then removes itself
//   "RepairPickup"       the repair pickup: the first-aid box's voxels spinning on a rigid body that lands
//                        on the arena ("Debris" layer: never on cars), a trigger sphere on the "Pickup"
//                        layer that meets cars, and a RepairCollectable
//   "BoostPad"           a boost pad: the pad's voxels, a trigger box on the "Pickup" layer, a
//                        BoostTrigger and its "boost" sound
#pragma once

#include <vector>

#include "engine/core/GameObject.h"

namespace zemba {

struct PoolRecipe;

inline constexpr const char* TIRE_SMOKE_TEMPLATE = "TireSmoke";
inline constexpr const char* SKID_TRAIL_TEMPLATE = "SkidTrail";
inline constexpr const char* PICKUP_COLLECTION_TEMPLATE = "PickupCollection";
inline constexpr const char* BREAKABLE_EXPLOSION_TEMPLATE = "BreakableExplosion";
inline constexpr const char* REPAIR_PICKUP_TEMPLATE = "RepairPickup";
inline constexpr const char* BOOST_PAD_TEMPLATE = "BoostPad";

Prefab TireSmokePrefab();
Prefab SkidTrailPrefab();
Prefab PickupCollectionPrefab();
Prefab BreakableExplosionPrefab();
Prefab RepairPickupPrefab();
Prefab BoostPadPrefab();

// The skid marks' pool recipe (a data asset that lives as long as the process): "SkidTrail", as many
// up front as car_feedback.json's skidTrail.poolSize. Every scene with cars lists it in its
// PoolingManager (CarFeedbackPoolRecipes).
const PoolRecipe& SkidTrailRecipe();
// Every recipe a car's look requests, for a scene's PoolingManager.poolRecipes.
std::vector<const PoolRecipe*> CarFeedbackPoolRecipes();

// Registers every template above under its name (again replaces them).
void RegisterCarEffectTemplates();

}  // namespace zemba
