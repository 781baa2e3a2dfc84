// Floor tiles: each picks its picture once, at creation, from the floor sheet ("_Tile" 1..15 on a
// property block of its renderer), or the empty tile with probability emptyChance.
#pragma once

#include "engine/core/Component.h"

namespace zemba {

class TileRandomizer : public Clonable<TileRandomizer> {
public:
    // ---- authored ----
    int emptyTileIndex = 0;
    float emptyChance = 0.5f;  // 0..1

    void Awake() override;
    int chosenTile() const { return tile; }

private:
    int tile = -1;
};

}  // namespace zemba
