// The computer drivers' content: the brains the level data names by index (OpponentConfig's
// aiBrainIndex) and the physics layers every driver's obstacle sweeps look at. Read once from
// content/data/ai_configs.json; shared and read-only afterwards.
//
// Validation happens here, where the data enters: a brain field of the wrong type, outside its range
// (probabilities 0..1, the decision timer seconds >= 0) or not finite is logged in one line naming
// the file and the field, and keeps the default of a new brain. A missing field takes its default
// silently (authored brains override only what they mention). A brain that is not an object becomes
// a default brain in its place, so the indices of the brains after it still mean what they meant.
// The database always holds at least one brain: brain 0 is the fallback for a bad index.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/vehicle/AIConfigSO.h"

namespace zemba {

class AIVehicleDriver;

struct AIConfigDatabaseSO {
    static constexpr const char* CONTENT_FILE = "data/ai_configs.json";

    std::vector<std::shared_ptr<const AIConfigSO>> aiConfigs;  // never empty once loaded
    // Layer names of the two obstacle masks; resolved against the current world's collision matrix
    // when a driver is configured.
    std::vector<std::string> environmentOnlyLayers{"Default", "Environment"};
    std::vector<std::string> carsAndEnvironmentLayers{"Default", "Environment", "Car", "VoxelBox"};
    std::string source;  // the file it was read from, for log lines

    static AIConfigDatabaseSO Load(const std::string& path);
    static AIConfigDatabaseSO LoadContent();  // CONTENT_FILE under the content root
    static AIConfigDatabaseSO FromJson(const nlohmann::json& json, std::string_view fileLabel);

    // The brain at aiBrainIndex; brain 0, with one warning, for an index outside the database.
    std::shared_ptr<const AIConfigSO> GetConfig(int aiBrainIndex) const;
    // What the arena set-up does to each opponent's driver before its first frame: its brain (as
    // GetConfig picks it) and both obstacle masks. A layer name the collision matrix does not know is
    // logged and left out of its mask.
    void ConfigureDriver(AIVehicleDriver& driver, int aiBrainIndex) const;
};

}  // namespace zemba
