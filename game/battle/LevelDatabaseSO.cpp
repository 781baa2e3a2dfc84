/*
 * Builds the level catalogue from a file or from parsed JSON, repairs it and answers look-ups by
 * level index. Load and FromJson both set source first and then run Validate, whose warnings name
 * that source. GetLevelData does no checks on the catalogue itself: it relies on Validate having
 * left at least one level and a random range that is not empty.
 */
#include "game/battle/LevelDatabaseSO.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/random/Random.h"
#include "game/vehicle/CarPartsContent.h"

namespace zemba {
namespace {

LevelData DefaultLevel() {
    LevelData level;
    level.levelName = "Arena";
    return level;
}

}  // namespace

LevelDatabaseSO LevelDatabaseSO::Load(const std::filesystem::path& path) {
    LevelDatabaseSO db;
    std::string whyNot;
    // A failed load is not fatal: the catalogue gets one default level and still passes through
    // Validate below.
    if (!ContentLoader::TryLoad(path, db, ContentFields::Optional, &whyNot)) {
        Debug::LogWarning(whyNot + "; using one default level.");
        db.levelData.push_back(DefaultLevel());
    }
    db.source = ContentLoader::Resolve(path).string();
    db.Validate();
    return db;
}

LevelDatabaseSO LevelDatabaseSO::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    LevelDatabaseSO db = ContentLoader::FromJson<LevelDatabaseSO>(json, fileLabel);
    db.source = std::string(fileLabel);
    db.Validate();
    return db;
}

const LevelDatabaseSO& LevelDatabaseSO::Shared() {
    // A function-local static, so the file is read at the first call and later edits to it are not
    // seen during the run.
    static const LevelDatabaseSO shared = Load();
    return shared;
}

void LevelDatabaseSO::Validate() {
    if (levelData.empty()) {
        ContentLoader::Warn(source, "levelData", "holds no level", "using one default level");
        levelData.push_back(DefaultLevel());
    }
    // Counted after the default level may have been added, so it is at least 1 and the fallback
    // index 0 exists.
    const int count = static_cast<int>(levelData.size());
    if (minimumRandomLevelIndex >= count) {
        ContentLoader::Warn(source, "minimumRandomLevelIndex",
                            "is " + std::to_string(minimumRandomLevelIndex) + ", not below the " + std::to_string(count) + " levels",
                            "drawing from the whole catalogue");
        minimumRandomLevelIndex = 0;
    }
    for (std::size_t i = 0; i < levelData.size(); ++i) {
        LevelData& level = levelData[i];
        const std::string at = "levelData[" + std::to_string(i) + "]";
        for (PayoutConfig* payout : {&level.winPayout, &level.losePayout}) {
            if (payout->limits.y >= payout->limits.x) continue;
            ContentLoader::Warn(source, at + (payout == &level.winPayout ? ".winPayout" : ".losePayout") + ".limits",
                                "has its top below its bottom", "paying the bottom");
            // Raising the top leaves a range of one value: limits of (50, 20) become (50, 50).
            payout->limits.y = payout->limits.x;
        }
        for (std::size_t j = 0; j < level.opponents.size(); ++j) {
            CarConfig& car = level.opponents[j].carConfig;
            // The copy is what tells whether Sanitize changed anything, so a car already in range
            // gives no warning.
            const CarConfig authored = car;
            car.Sanitize();
            if (!(car == authored))
                ContentLoader::Warn(source, at + ".opponents[" + std::to_string(j) + "].carConfig",
                                    "has health, armor, speed or handling outside its range", "clamped into range");
        }
    }
}

LevelData LevelDatabaseSO::GetLevelData(int index) const {
    const int count = static_cast<int>(levelData.size());
    // The upper bound is exclusive: with 10 levels and a minimum of 4, index 12 draws one of 4 to
    // 9. Two look-ups of the same index past the end can therefore give different levels, so a
    // caller that needs one level throughout must keep the copy.
    if (index >= count) index = Random::Range(minimumRandomLevelIndex, count);
    return levelData[static_cast<std::size_t>(std::max(index, 0))];
}

bool LevelDatabaseSO::HasMap(int mapBuildIndex) const {
    return std::any_of(levelData.begin(), levelData.end(), [&](const LevelData& l) { return l.mapBuildIndex == mapBuildIndex; });
}

// Clamps the cars as Validate does, but logs nothing and leaves payouts and
// minimumRandomLevelIndex as they are.
void LevelDatabaseSO::Sanitize() {
    for (LevelData& level : levelData)
        for (OpponentConfig& opponent : level.opponents) opponent.carConfig.Sanitize();
}

}  // namespace zemba
