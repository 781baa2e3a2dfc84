/*
 * Picks the next level, then turns a tap on the battle button into an arena load. Initialize must
 * come first: it stores nextLevelData, which the label, the arena config and the scene index all
 * use. A tap reads the previewed parts, builds the config, logs it, serializes it and loads the
 * scene, in that order.
 */
#include "game/garage/BattleSelectorManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/ArenaInitializer.h"
#include "game/framework/SceneLoader.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/TurretUpgradeManager.h"
#include "game/monetization/Analytics.h"

namespace zemba {

void BattleSelectorManager::AdvanceBattleCounter() { Prefs::SetInt(nextBattleKey, GetBattleIndex() + 1); }

std::string BattleSelectorManager::NextBattleText(const std::string& levelName) {
    return "<color=#abdcff>- Next Area -</color>\n<color=#00aaff>" + levelName + "</color>";
}

void BattleSelectorManager::Awake() {
    MonoSingleton::Awake();
    if (RichTextLabel* label = nextBattleLabel.Get()) label->SetText("");
}

void BattleSelectorManager::OnDestroy() {
    // The handler is added by Initialize, so there is nothing to remove before that.
    if (Button* button = battleButton.Get(); button && initialized) button->onClick.Remove(this, &BattleSelectorManager::OnBattleTapped);
}

void BattleSelectorManager::Initialize() {
    // Picked once per call and kept, since past the end of the catalogue a second lookup could
    // give another level than the one on the label.
    nextLevelData = levelDatabase->GetLevelData(GetBattleIndex());
    if (RichTextLabel* label = nextBattleLabel.Get()) label->SetText(NextBattleText(nextLevelData.levelName));
    // A repeated call refreshes the level and label but must not add the click handler twice.
    if (initialized) return;
    initialized = true;
    if (Button* button = battleButton.Get()) button->onClick.Add(this, &BattleSelectorManager::OnBattleTapped);
}

// The turret on show is an owned one (the shop equips only owned parts), so its level is 0 or more; a
// damaged level file can still say otherwise, and the battle then fights at level 0.
int BattleSelectorManager::TurretLevel(TurretType type) const {
    TurretUpgradeManager* upgrades = TurretUpgradeManager::instance();
    const int level = upgrades ? upgrades->GetLevel(type) : 0;
    if (level >= 0) return level;
    Debug::LogWarning("Battle start: the turret on show, " + std::string(PartTypeName(type)) + ", has level " + FormatInt(level) +
                      " (not owned); it fights at level 0.");
    return 0;
}

ArenaConfig BattleSelectorManager::BuildArenaConfig(const PartChoice& parts, int* turretLevel) const {
    ArenaConfig arena;
    arena.cumulativeLevelIndex = GetBattleIndex();
    arena.playerCarConfig = partStatistics->GenerateCarConfig(parts.chassis, parts.bumper, parts.tire);
    const TurretConfiguration* turret = turretDatabase->ConfigurationOrMachineGun(parts.turret);
    // Taken from the configuration found, not from the requested part, because the lookup can fall
    // back to the machine gun; type, level and damage then describe the same turret.
    arena.playerCarConfig.turretType = turret->type;
    // Caps a stored level at the last entry: with 5 upgrade levels, a stored 7 uses index 4. The
    // turret needs at least one upgrade level.
    const int level = std::min(TurretLevel(turret->type), static_cast<int>(turret->upgradeLevels.size()) - 1);
    arena.playerCarConfig.turretDamage = turret->upgradeLevels[static_cast<std::size_t>(level)].damage;
    arena.levelData = nextLevelData;
    // Reports the capped level, the one whose damage is in the config, so the logged build matches
    // the battle.
    if (turretLevel) *turretLevel = level;
    return arena;
}

void BattleSelectorManager::OnBattleTapped() {
    if (!initialized || loading) return;
    const IPartPreview* shown = AsPartPreview(preview.Get());
    if (!shown) {
        Debug::LogWarning("Battle start: there is no car preview to read the parts from; the battle starts with the default parts.");
    }
    const PartChoice parts = shown ? shown->PreviewedParts() : PartChoice{};
    int level = 0;
    const ArenaConfig arena = BuildArenaConfig(parts, &level);
    const CarConfig& car = arena.playerCarConfig;
    Analytics::LogEvent(std::string(PartTypeName(car.chassisType)) + "-" + std::string(PartTypeName(car.bumperType)) + "-" +
                        std::string(PartTypeName(car.tireType)) + "-" + std::string(PartTypeName(car.turretType)) + "-" +
                        FormatInt(level));
    // Without the hand-off the arena would play the previous battle's car: stay in the garage.
    if (!ArenaInitializer::SerializeArenaConfig(arena)) return;
    // Set only after the hand-off succeeded, so a failed write leaves the button usable for
    // another try.
    loading = true;
    SceneLoader::LoadScene(nextLevelData.mapBuildIndex, false);
}

}  // namespace zemba
