// Every turret's level, kept in "turretUpgrades.zemba" as {"data":[{"type":I,"level":I},...]}: -1 for a
// turret not owned, 0 once bought, then one step per paid upgrade up to the last level its
// configuration defines. The first look-up of a type with no entry appends {"type":t,"level":-1} and
// saves; every change is saved at once.
//
// Checked where it enters: an entry of a type this game does not have is kept in the file but never
// read, and a level outside -1..the type's last level reads as the nearest of those, each named in one
// warning. A damaged file is set aside by the saver ("turretUpgrades.zemba.corrupt") and the levels
// start empty; the next save writes a fresh file beside the damaged one and never over it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/storage/JsonRecord.h"
#include "game/framework/MonoSingleton.h"
#include "game/framework/SaveData.h"
#include "game/turret/TurretConfiguration.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct TurretLevelData {
    TurretType type = TurretType::MachineGun;
    int level = -1;
    bool operator==(const TurretLevelData&) const = default;
};
ZEMBA_RECORD(TurretLevelData, type, level)

struct UpgradeData : SaveData {
    static constexpr std::string_view saveName = "turretUpgrades";
    std::vector<TurretLevelData> data;  // at most one entry per type is read: the first
    bool operator==(const UpgradeData&) const = default;
};
ZEMBA_RECORD(UpgradeData, data)

class TurretUpgradeManager : public MonoSingleton<TurretUpgradeManager> {
public:
    static constexpr std::string_view saveKey = UpgradeData::saveName;
    static constexpr int NOT_OWNED = -1;

    // Authored: the levels each type has (a data asset, which outlives every scene).
    const TurretConfigurationDatabaseSO* turretDatabase = &TurretConfigurationDatabaseSO::Shared();

    // The stored level, or NOT_OWNED; a type with no entry gets one at NOT_OWNED, saved at once.
    int GetLevel(TurretType type);
    // The stored level, or NOT_OWNED, for a reader that must change nothing (no entry is added).
    int PeekLevel(TurretType type) const;
    // Sets (or appends) the type's entry, kept within -1..its last level, and saves at once.
    void SetLevel(TurretType type, int level);
    // The type's last level (its configuration's level count less one; 0 without a configuration).
    int MaxLevel(TurretType type) const;

    void Awake() override;

private:
    TurretLevelData* Find(TurretType type);
    const TurretLevelData* Find(TurretType type) const;
    void Save() const;

    UpgradeData upgradeData;
};

}  // namespace zemba
