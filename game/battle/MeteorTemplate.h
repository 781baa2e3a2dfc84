// The meteor's template and pool, and the shower's manager as an arena scene places it.
//
// "Meteor" (MeteorPrefab): the root, placed on the landing point, carries the MeteorPoolable and the
// fall and blast sounds; children: the landing circle (a ground quad 2 x damageRange across in the
// "Meteor Circle" material, whose shader reads "_CircleLength"), the rock (the voxel meteor of
// content/voxels/props, one mesh per material, parked 40 units up the local diagonal) with its fiery
// trail, and the blast (a burst of fire and a slower cloud of dust). The rock has no collider: only the
// blast touches the cars.
#pragma once

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"

namespace zemba {

class MeteorManager;

struct MeteorTemplateSettings {
    static constexpr float DAMAGE_RANGE = 3.2f;  // metres: a little more than a car's half length
    static constexpr int STARTING_POOL_SIZE = 8; // a wave of up to 3 is out for about 6 s
};

Prefab MeteorPrefab();
// The meteor's pool recipe: a data asset that lives as long as the process.
const PoolRecipe& MeteorRecipe();

// The shower's manager on an object of its own, with the survive banner on `hudCanvas`. The caller
// lists `meteorRecipe` among the scene's pools and hands the level's settings to levelMeteorConfig.
MeteorManager* BuildMeteorManager(Transform& hudCanvas, const PoolRecipe& meteorRecipe = MeteorRecipe());

}  // namespace zemba
