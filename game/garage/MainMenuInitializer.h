// The garage's start-up: it reads the last battle's result ("lastLevelResult"), shows a positive gain
// in the payout popup and pays it into Money when the player taps Done, deletes the result once the
// count is committed, advances the battle counter after a won battle, and then lets the battle
// selection offer the next level.
//
// A payout is credited exactly once, whenever the game is killed: when the coins land, the new count,
// the advanced counter and a mark naming the credited result file ("kx_creditedResult", the file's
// SaveUtility::Version) are committed in one preference transaction; at the currency's next delayed
// change the file is deleted and the mark cleared. A start-up that finds the file and a mark naming it
// deletes the file without paying again; a result written later has another version and is paid as
// usual. A gain of 0 or less pays nothing and commits the counter and the mark the same way, at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "game/battle/BattleRecords.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class ResourceController;

class MainMenuInitializer : public MonoSingleton<MainMenuInitializer> {
public:
    static constexpr std::string_view resultKey = ResultData::saveName;
    static constexpr const char* creditedResultKey = "kx_creditedResult";

    LevelResult lastLevelResult;        // the result read at start-up
    Ref<ResourceController> resource;   // the Money currency

    // Waiting for the player to take the payout: the battle selection is not initialised yet.
    bool IsWaitingForPayout() const { return waitingForPayout; }
    // The Money count as the payout went in (or as the garage opened when there was none to pay),
    // before anything was bought; none until then.
    std::optional<int> MoneyAfterPayout() const { return moneyAfterPayout; }

    void Start() override;
    void OnDestroy() override;

private:
    // The result has been paid (or pays nothing): the counter and the mark go to disk with the count.
    // False when the store could not commit them (the file is then kept for a later run).
    bool Credit();
    void OnResourceChangedDelayed(ResourceController* changed);
    // Drops the credited file and its mark and lets the player choose the next battle.
    void Settle();
    void Finish();

    std::string resultVersion;
    std::optional<int> moneyAfterPayout;
    bool waitingForPayout = false;
    bool landed = false;     // the payout's coins reached the counter
    bool committed = false;  // and the count, the counter and the mark are on disk
};

}  // namespace zemba
