// The battle counter: how many battles the player has won (and the garage has credited), kept in the
// preference store under "kx_nextBattleKey". It indexes the level catalogue and is carried by the
// battle's analytics events. The garage's battle selection reads it and advances it after a win.
#pragma once

namespace zemba {

class BattleSelectorManager {
public:
    static constexpr const char* nextBattleKey = "kx_nextBattleKey";

    // The stored counter; 0 when none is stored. A negative count (a damaged store) reads as 0, since
    // no catalogue has a level before its first.
    static int GetBattleIndex();
};

}  // namespace zemba
