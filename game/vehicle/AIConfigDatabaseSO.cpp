/*
 * Turns the authored list of brains and layer names into what an AIVehicleDriver needs. Load and
 * FromJson fill a database, record where it came from and then make sure it holds a brain.
 * ConfigureDriver later picks a brain by index and turns the layer names into bit masks, reporting
 * bad names and indices with the recorded source.
 */
#include "game/vehicle/AIConfigDatabaseSO.h"

#include "engine/core/Log.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "game/vehicle/AIVehicleDriver.h"

namespace zemba {
namespace {

std::uint32_t MaskOf(const std::vector<std::string>& names, const char* field, const std::string& file) {
    const CollisionMatrix& matrix = Physics::collisionMatrix();
    // Each known layer sets its own bit: layers 0 and 3 give 1 | 8 = 9. With no known name the
    // mask stays 0.
    std::uint32_t mask = 0;
    for (const std::string& name : names) {
        const int layer = matrix.NameToLayer(name);
        if (layer < 0)
            ContentLoader::Warn(file, field, "names layer '" + name + "', which the collision matrix does not know",
                                "left out of the mask");
        else
            mask |= 1u << layer;
    }
    return mask;
}

}  // namespace

void AIConfigDatabaseSO::KeepABrain() {
    if (!aiConfigs.empty()) return;
    ContentLoader::Warn(source, "aiConfigs", "holds no brain", "using one default brain");
    aiConfigs.emplace_back();
}

AIConfigDatabaseSO AIConfigDatabaseSO::Load(const std::filesystem::path& path) {
    AIConfigDatabaseSO db;
    std::string whyNot;
    if (!ContentLoader::TryLoad(path, db, ContentFields::Optional, &whyNot)) {
        Debug::LogWarning(whyNot + "; using one default brain.");
        // Filling the list here also keeps KeepABrain below quiet, so a failed load is not
        // followed by a second warning about an empty list.
        db.aiConfigs.emplace_back();
    }
    // Has to precede KeepABrain, whose warning names the source.
    db.source = ContentLoader::Resolve(path).string();
    db.KeepABrain();
    return db;
}

AIConfigDatabaseSO AIConfigDatabaseSO::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    AIConfigDatabaseSO db = ContentLoader::FromJson<AIConfigDatabaseSO>(json, fileLabel);
    db.source = std::string(fileLabel);
    db.KeepABrain();
    return db;
}

const AIConfigSO& AIConfigDatabaseSO::GetConfig(int aiBrainIndex) const {
    // Static because the method returns a reference, which must outlive the call.
    static const AIConfigSO fresh;
    const int count = static_cast<int>(aiConfigs.size());
    if (aiBrainIndex >= 0 && aiBrainIndex < count) return aiConfigs[static_cast<std::size_t>(aiBrainIndex)];
    if (count == 0) {
        Debug::LogWarning(source + ": aiBrainIndex " + std::to_string(aiBrainIndex) +
                          " asked of a database without brains; using a default brain.");
        return fresh;
    }
    Debug::LogWarning(source + ": aiBrainIndex " + std::to_string(aiBrainIndex) + " is outside the " +
                      std::to_string(count) + " brains; using brain 0 ('" + aiConfigs[0].name + "').");
    return aiConfigs[0];
}

void AIConfigDatabaseSO::ConfigureDriver(AIVehicleDriver& driver, int aiBrainIndex) const {
    // The driver gets its own copy, and each state copies that again when it is made, so this must
    // run before the driver's Start creates the first chase.
    driver.aiConfig = GetConfig(aiBrainIndex);
    driver.environmentOnlyMask = MaskOf(environmentOnlyLayers, "environmentOnlyLayers", source);
    driver.carsAndEnvironmentMask = MaskOf(carsAndEnvironmentLayers, "carsAndEnvironmentLayers", source);
}

}  // namespace zemba
