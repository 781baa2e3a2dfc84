/*
 * Rolls once for the empty tile or a picture and passes the result to the renderer in a property
 * block, leaving the material untouched.
 */
#include "game/rendering/TileRandomizer.h"

#include "engine/core/GameObject.h"
#include "engine/random/Random.h"
#include "engine/render/MeshRenderer.h"

namespace zemba {

void TileRandomizer::Awake() {
    const float u = Random::value();
    // With emptyChance 0.5, a roll of 0.3 gives the empty tile and 0.7 a picture; the upper bound
    // 16 is excluded.
    tile = emptyChance > u ? emptyTileIndex : Random::Range(1, 16);
    MaterialPropertyBlock block;
    block.SetFloat("_Tile", static_cast<float>(tile));
    if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->SetPropertyBlock(block);
}

}  // namespace zemba
