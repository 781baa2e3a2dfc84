// The pieces every arena is made of, built from their layout records: the floor (a ground collider,
// its top at y = 0, under picture tiles), the four walls round it, and solid blocks (ramps, curbs).
// Every piece is on layer "Environment" (0 when the collision matrix names none). A piece without a
// material is a collider only, as in the physics test arena.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/storage/ContentLoader.h"

namespace zemba {

class GameObject;

struct ArenaFloor {
    float halfSize = 30.0f;      // the walls' inner faces stand at ±halfSize (x and z)
    float groundMargin = 20.0f;  // the ground collider reaches this far beyond them
    float tileSize = 5.0f;
    float emptyTileChance = 0.55f;  // of each tile showing no picture
    std::string material;           // of the tiles; empty: no tiles
    bool operator==(const ArenaFloor&) const = default;
};
ZEMBA_RECORD(ArenaFloor, (halfSize, Check::Between(1, 500)), (groundMargin, Check::Between(0, 500)),
             (tileSize, Check::Between(0.5, 100)), (emptyTileChance, Check::Fraction()), (material, Check::Name()))

struct ArenaWalls {
    float height = 1.6f;
    float thickness = 2.0f;
    std::string material;  // empty: colliders only
    bool operator==(const ArenaWalls&) const = default;
};
ZEMBA_RECORD(ArenaWalls, (height, Check::Between(0.1, 100)), (thickness, Check::Between(0.1, 50)),
             (material, Check::Name()))

// A box: a ramp (pitched up toward +z), a curb, a crate.
struct ArenaBlock {
    std::string name = "Block";
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    float pitch = 0.0f;  // degrees about x; positive rises toward +z
    std::string material;
    bool operator==(const ArenaBlock&) const = default;
};
ZEMBA_RECORD(ArenaBlock, name, (center, Check::Between(-1000, 1000)), (size, Check::Between(0.01, 1000)),
             (pitch, Check::Between(-89, 89)), (material, Check::Name()))

class ArenaBuilder {
public:
    // More tiles than this a side would make a floor of tens of thousands of objects.
    static constexpr int MAX_TILES_A_SIDE = 64;

    static GameObject* Floor(const ArenaFloor& floor);
    // North (+z), south, east (+x), west, outside the floor's half size; the north and south walls
    // cover the corners.
    static std::array<GameObject*, 4> Walls(float halfSize, const ArenaWalls& walls);
    static GameObject* Block(const ArenaBlock& block);

    // The check one field cannot make alone: tiles small enough to make more than MAX_TILES_A_SIDE a
    // side get one line naming `file` and `field` and the smallest size that keeps within it.
    static void CheckTiles(ArenaFloor& floor, std::string_view file, std::string_view field);
};

}  // namespace zemba
