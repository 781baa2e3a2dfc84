// The garage end of the loop garage -> arena -> garage: it offers the level at the battle counter (past
// the end of the catalogue, a random later level) on the battle label, and when the battle button is
// tapped it turns the parts on show into the player's CarConfig (the part statistics, then the turret
// type and the damage of the turret's upgrade level), reports the build, hands the battle over as
// "arenaConfig" and loads the level's arena through the loading screen.
//
// The counter is read here and in the battle (game/battle/BattleCounter.h, a layer below). It only
// advances when the garage credits a won battle's result (MainMenuInitializer), in the same preference
// transaction as the payout, so a killed game never advances it twice.
//
// Until Initialize the label is empty and the button does nothing (the garage waits for a payout);
// after a tap that started a load, further taps do nothing.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/BattleRecords.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/framework/MonoSingleton.h"
#include "game/garage/VehiclePartStatisticsDatabaseSO.h"
#include "game/turret/TurretConfiguration.h"

namespace zemba {

class Button;
class RichTextLabel;
struct PartChoice;

class BattleSelectorManager : public MonoSingleton<BattleSelectorManager> {
public:
    static constexpr const char* nextBattleKey = BattleCounter::KEY;

    // ---- authored ----
    Ref<RichTextLabel> nextBattleLabel;
    Ref<Button> battleButton;
    // Data assets, which outlive every scene (the shared ones by default).
    const LevelDatabaseSO* levelDatabase = &LevelDatabaseSO::Shared();
    const VehiclePartStatisticsDatabaseSO* partStatistics = &VehiclePartStatisticsDatabaseSO::Shared();
    const TurretConfigurationDatabaseSO* turretDatabase = &TurretConfigurationDatabaseSO::Shared();
    // The car preview (an IPartPreview): the parts on show are the parts the battle starts with.
    Ref<Component> preview;

    // ---- run time ----
    LevelData nextLevelData;  // the level offered, picked by Initialize

    static int GetBattleIndex() { return BattleCounter::Get(); }
    // Writes the counter one higher into the preference store, uncommitted: the caller commits it in
    // one transaction with whatever must change with it (the credited payout).
    static void AdvanceBattleCounter();
    // The label text for a level: "<color=#abdcff>- Next Area -</color>\n<color=#00aaff>NAME</color>".
    static std::string NextBattleText(const std::string& levelName);

    // Picks the level at the counter, shows its name and makes the battle button start it.
    void Initialize();
    bool IsInitialized() const { return initialized; }
    // The hand-off the battle button writes for `parts`; `turretLevel` (optional) receives the level
    // whose damage it carries.
    ArenaConfig BuildArenaConfig(const PartChoice& parts, int* turretLevel = nullptr) const;
    void OnBattleTapped();

    void Awake() override;
    void OnDestroy() override;

private:
    int TurretLevel(TurretType type) const;

    bool initialized = false;
    bool loading = false;
};

}  // namespace zemba
