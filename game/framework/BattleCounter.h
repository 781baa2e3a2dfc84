// The battle counter the battle selection keeps: the index of the next battle, 0 before the first win.
// Everything that reports it (the garage's and the ads' analytics events) reads it here, so a bad stored
// value is caught in one place; the battle selection's GetBattleIndex() is this reader too. It sits low
// in the layers so that all of them can reach it.
#pragma once

namespace zemba {

class BattleCounter {
public:
    static constexpr const char* KEY = "kx_nextBattleKey";

    // The stored counter, 0 when absent; a negative value reads as 0 (with one warning).
    static int Read();
};

}  // namespace zemba
