// The arena props as templates, drawn from their voxel art (content/data/props.json,
// content/voxels/props): "Crate" and "Barrel", Breakables whose parts (one per cloud of the prop, each
// with a box of its own) fly apart when a car hits them hard enough. Registered by name in the
// template registry; a scene places them by name. The file also holds the art of the repair pickup,
// the boost pad and the meteor, whose templates are built elsewhere (game/car/CarEffectTemplates.h).
//
// props.json gives each breakable prop its authored values: minimumImpulse (N·s), forceMultiplier
// (blast acceleration per N·s), maxDamage (hit points at an impulse of 50000), applyForceToVehicle.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/ContentLoader.h"

namespace zemba {

struct PropSO {
    std::string name;
    bool breakable = false;
    std::vector<std::string> parts;  // voxel clouds by content name, in the prop's own space
    float minimumImpulse = 2000.0f;
    float forceMultiplier = 0.025f;
    float maxDamage = 10.0f;
    bool applyForceToVehicle = false;
};
ZEMBA_RECORD(PropSO, (name, Check::Name().Required().NotEmpty()), breakable, (parts, Check::ContentPath().Count(32)),
             (minimumImpulse, Check::Between(0, 1e7)), (forceMultiplier, Check::Between(0, 100)), (maxDamage, Check::Between(0, 10000)),
             applyForceToVehicle)

class PropTemplates {
public:
    static constexpr const char* FILE = "data/props.json";
    static constexpr const char* CRATE = "Crate";
    static constexpr const char* BARREL = "Barrel";

    // The props of the file, its "props" member (a bad entry is named and left out).
    static std::vector<PropSO> Load(const std::filesystem::path& path = FILE);
    // Registers the breakable props' templates from the shipped file (the pickup and the boost pad are
    // the car effects' templates, game/car/CarEffectTemplates.h).
    static void Register();
};

}  // namespace zemba
