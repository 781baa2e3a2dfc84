// The physics test arena, for tests, benchmarks and headless runs: flat ground walled in, a ramp and a
// curb, each on its own lane so a car can be driven at one of them in a straight line.
#pragma once

#include <array>

#include "engine/core/Ref.h"

namespace zemba {

class GameObject;

struct TestArena {
    static constexpr float HALF_SIZE = 120.0f;  // the walls' middles; their inner faces at ±119
    static constexpr float WALL_HEIGHT = 4.0f;
    static constexpr float WALL_THICKNESS = 2.0f;
    static constexpr float RAMP_LANE_X = -25.0f;
    static constexpr float RAMP_START_Z = -20.0f;  // the ramp rises from here toward +z
    static constexpr float RAMP_LENGTH = 12.0f;
    static constexpr float RAMP_DEGREES = 12.0f;
    static constexpr float CURB_LANE_X = 25.0f;
    static constexpr float CURB_Z = 0.0f;
    static constexpr float CURB_HEIGHT = 0.15f;

    Ref<GameObject> ground;
    std::array<Ref<GameObject>, 4> walls;  // north, south, east, west
    Ref<GameObject> ramp;
    Ref<GameObject> curb;
};

// Builds the arena (colliders only) in the scene being built, or the active one, from the arena
// builder's pieces.
TestArena BuildTestArena();

}  // namespace zemba
