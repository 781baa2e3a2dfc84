// The battle counter: how many battles the player has won (and the garage has credited), kept in the
// preference store under "kx_nextBattleKey". It indexes the level catalogue and is carried by the
// battle's analytics events. The garage's battle selection (game/garage/BattleSelectorManager.h) reads
// it and advances it after a credited win; the battle reads it from here, a layer below the garage.
#pragma once

namespace zemba {

class BattleCounter {
public:
    static constexpr const char* KEY = "kx_nextBattleKey";

    // The stored counter; 0 when none is stored. A negative count (a damaged store) reads as 0, since
    // no catalogue has a level before its first.
    static int Get();
};

}  // namespace zemba
