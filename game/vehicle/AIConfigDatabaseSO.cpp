#include "game/vehicle/AIConfigDatabaseSO.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "game/vehicle/AIVehicleDriver.h"

namespace zemba {
namespace {

using Json = nlohmann::json;

std::string Show(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Show(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "'" : ", '") + n + "'";
    return "[" + out + "]";
}

void Warn(std::string_view file, const std::string& field, const std::string& problem, const std::string& fallback) {
    Debug::LogWarning(std::string(file) + ": field '" + field + "' " + problem + "; using " + fallback + ".");
}

// A probability (max 1) or a number of seconds (no upper bound). Missing: the default, silently.
void ReadNumber(const Json& brain, const char* key, float max, float& value, std::string_view file, const std::string& prefix) {
    auto it = brain.find(key);
    if (it == brain.end()) return;
    const std::string field = prefix + key;
    const std::string fallback = "the default " + Show(value);
    if (!it->is_number()) return Warn(file, field, "is not a number", fallback);
    const double d = it->get<double>();
    if (!std::isfinite(d)) return Warn(file, field, "is not finite", fallback);
    if (d < 0.0 || d > max) {
        const std::string range = std::isinf(max) ? "below 0" : "outside [0, " + Show(max) + "]";
        return Warn(file, field, "is " + range, fallback);
    }
    value = static_cast<float>(d);
}

std::shared_ptr<const AIConfigSO> ReadBrain(const Json& json, std::size_t index, std::string_view file) {
    auto brain = std::make_shared<AIConfigSO>();
    const std::string prefix = "aiConfigs[" + std::to_string(index) + "].";
    if (!json.is_object()) {
        Warn(file, "aiConfigs[" + std::to_string(index) + "]", "is not an object", "a default brain in its place");
        return brain;
    }
    constexpr float NO_LIMIT = std::numeric_limits<float>::infinity();
    ReadNumber(json, "chaseStopDecisionTimer", NO_LIMIT, brain->chaseStopDecisionTimer, file, prefix);
    ReadNumber(json, "chaseStopChance", 1.0f, brain->chaseStopChance, file, prefix);
    ReadNumber(json, "crashChance", 1.0f, brain->crashChance, file, prefix);
    ReadNumber(json, "playerChaseChance", 1.0f, brain->playerChaseChance, file, prefix);
    ReadNumber(json, "stayInFleeChance", 1.0f, brain->stayInFleeChance, file, prefix);
    if (auto it = json.find("name"); it != json.end()) {
        if (it->is_string()) brain->name = it->get<std::string>();
        else Warn(file, prefix + "name", "is not text", "no name");
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        static constexpr const char* KNOWN[] = {"name", "chaseStopDecisionTimer", "chaseStopChance", "crashChance",
                                                "playerChaseChance", "stayInFleeChance"};
        bool known = false;
        for (const char* k : KNOWN) known = known || it.key() == k;
        if (!known) Debug::LogWarning(std::string(file) + ": field '" + prefix + it.key() + "' is not a brain field; ignored.");
    }
    return brain;
}

void ReadLayers(const Json& json, const char* key, std::vector<std::string>& value, std::string_view file) {
    auto it = json.find(key);
    if (it == json.end()) return;
    std::vector<std::string> names;
    if (it->is_array())
        for (const Json& e : *it)
            if (e.is_string()) names.push_back(e.get<std::string>());
    if (!it->is_array() || names.size() != it->size())
        return Warn(file, key, "is not a list of layer names", "the default " + Show(value));
    value = std::move(names);
}

std::uint32_t MaskOf(const std::vector<std::string>& names, const char* field, const std::string& file) {
    const CollisionMatrix& matrix = Physics::collisionMatrix();
    std::uint32_t mask = 0;
    for (const std::string& name : names) {
        const int layer = matrix.NameToLayer(name);
        if (layer < 0)
            Debug::LogWarning(file + ": field '" + field + "' names layer '" + name +
                              "', which the collision matrix does not know; left out of the mask.");
        else
            mask |= 1u << layer;
    }
    return mask;
}

AIConfigDatabaseSO OneDefaultBrain(std::string_view file) {
    AIConfigDatabaseSO db;
    db.source = std::string(file);
    db.aiConfigs.push_back(std::make_shared<const AIConfigSO>());
    return db;
}

}  // namespace

AIConfigDatabaseSO AIConfigDatabaseSO::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogWarning(path + ": cannot be read; using one default brain.");
        return OneDefaultBrain(path);
    }
    std::stringstream text;
    text << in.rdbuf();
    const Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        Debug::LogWarning(path + ": is not valid JSON; using one default brain.");
        return OneDefaultBrain(path);
    }
    return FromJson(json, path);
}

AIConfigDatabaseSO AIConfigDatabaseSO::LoadContent() { return Load(Content::Path(CONTENT_FILE)); }

AIConfigDatabaseSO AIConfigDatabaseSO::FromJson(const nlohmann::json& json, std::string_view fileLabel) {
    if (!json.is_object()) {
        Debug::LogWarning(std::string(fileLabel) + ": is not a JSON object; using one default brain.");
        return OneDefaultBrain(fileLabel);
    }
    AIConfigDatabaseSO db;
    db.source = std::string(fileLabel);
    ReadLayers(json, "environmentOnlyLayers", db.environmentOnlyLayers, fileLabel);
    ReadLayers(json, "carsAndEnvironmentLayers", db.carsAndEnvironmentLayers, fileLabel);
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "aiConfigs" && it.key() != "environmentOnlyLayers" && it.key() != "carsAndEnvironmentLayers")
            Debug::LogWarning(std::string(fileLabel) + ": field '" + it.key() + "' is not a field of the AI database; ignored.");

    auto brains = json.find("aiConfigs");
    if (brains == json.end() || !brains->is_array() || brains->empty()) {
        const char* problem = brains == json.end() ? "is missing" : !brains->is_array() ? "is not a list" : "is empty";
        Warn(fileLabel, "aiConfigs", problem, "one default brain");
        db.aiConfigs.push_back(std::make_shared<const AIConfigSO>());
        return db;
    }
    for (std::size_t i = 0; i < brains->size(); ++i) db.aiConfigs.push_back(ReadBrain((*brains)[i], i, fileLabel));
    return db;
}

std::shared_ptr<const AIConfigSO> AIConfigDatabaseSO::GetConfig(int aiBrainIndex) const {
    const int count = static_cast<int>(aiConfigs.size());
    if (aiBrainIndex >= 0 && aiBrainIndex < count) return aiConfigs[static_cast<std::size_t>(aiBrainIndex)];
    if (count == 0) {
        Debug::LogWarning(source + ": aiBrainIndex " + std::to_string(aiBrainIndex) +
                          " asked of a database without brains; using a default brain.");
        return std::make_shared<const AIConfigSO>();
    }
    Debug::LogWarning(source + ": aiBrainIndex " + std::to_string(aiBrainIndex) + " is outside the " +
                      std::to_string(count) + " brains; using brain 0 ('" + aiConfigs[0]->name + "').");
    return aiConfigs[0];
}

void AIConfigDatabaseSO::ConfigureDriver(AIVehicleDriver& driver, int aiBrainIndex) const {
    driver.aiConfig = GetConfig(aiBrainIndex);
    driver.environmentOnlyMask = MaskOf(environmentOnlyLayers, "environmentOnlyLayers", source);
    driver.carsAndEnvironmentMask = MaskOf(carsAndEnvironmentLayers, "carsAndEnvironmentLayers", source);
}

}  // namespace zemba
