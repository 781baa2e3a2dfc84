// The computer drivers' content: the brains the level data names by index (OpponentConfig's
// aiBrainIndex) and the physics layers every driver's obstacle sweeps look at, read once from
// content/data/ai_configs.json through the content loader (a bad value is one line naming the file and
// the field, and keeps the default of a new brain; a bad brain is named and left out).
//
// The database always holds at least one brain: brain 0 is the fallback for an index outside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/ContentLoader.h"
#include "game/vehicle/AIConfigSO.h"

namespace zemba {

class AIVehicleDriver;

struct AIConfigDatabaseSO {
    static constexpr const char* CONTENT_FILE = "data/ai_configs.json";

    std::vector<AIConfigSO> aiConfigs;  // never empty once loaded
    // Layer names of the two obstacle masks; resolved against the current world's collision matrix
    // when a driver is configured.
    std::vector<std::string> environmentOnlyLayers{"Default", "Environment"};
    std::vector<std::string> carsAndEnvironmentLayers{"Default", "Environment", "Car", "VoxelBox"};
    std::string source;  // the file it was read from, for log lines; not part of the file

    // `path` lies inside content/ unless it is absolute.
    static AIConfigDatabaseSO Load(const std::filesystem::path& path = CONTENT_FILE);
    static AIConfigDatabaseSO FromJson(const OrderedJson& json, std::string_view fileLabel);

    // The brain at aiBrainIndex; brain 0, with one warning, for an index outside the database.
    const AIConfigSO& GetConfig(int aiBrainIndex) const;
    // What the arena set-up does to each opponent's driver before its first frame: its brain (as
    // GetConfig picks it) and both obstacle masks. A layer name the collision matrix does not know is
    // logged and left out of its mask.
    void ConfigureDriver(AIVehicleDriver& driver, int aiBrainIndex) const;

private:
    void KeepABrain();
};
ZEMBA_RECORD(AIConfigDatabaseSO, aiConfigs, (environmentOnlyLayers, Check::Name()),
             (carsAndEnvironmentLayers, Check::Name()))

}  // namespace zemba
