/*
 * Builds the physics arena from ArenaBuilder pieces and returns them in a TestArena. The walls
 * reuse the floor's half size, and the wedge under the ramp takes its layer from the finished
 * ramp, so both need that order. The wedge is the one object not handed back.
 */
#include "support/TestArena.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/battle/ArenaBuilder.h"

namespace zemba {

TestArena BuildTestArena() {
    TestArena a;
    ArenaFloor floor;
    // Half a wall comes off here and goes onto the margin, 119 and 11, so the two add up to 130 at
    // any wall thickness.
    floor.halfSize = TestArena::HALF_SIZE - TestArena::WALL_THICKNESS / 2;
    floor.groundMargin = 10.0f + TestArena::WALL_THICKNESS / 2;
    a.ground = ArenaBuilder::Floor(floor);
    ArenaWalls walls;
    walls.height = TestArena::WALL_HEIGHT;
    walls.thickness = TestArena::WALL_THICKNESS;
    const auto built = ArenaBuilder::Walls(floor.halfSize, walls);
    for (std::size_t i = 0; i < built.size(); ++i) a.walls[i] = built[i];
    // The ramp's top face passes through the ground at its low end and rises toward +z.
    ArenaBlock ramp;
    ramp.name = "Ramp";
    ramp.pitch = TestArena::RAMP_DEGREES;
    const float thickness = 1.0f;
    const glm::vec3 lowEnd{TestArena::RAMP_LANE_X, 0, TestArena::RAMP_START_Z};
    // Subtracting the rotated offset puts the middle of the top face's low edge at lowEnd.
    ramp.center = lowEnd - Math::AngleAxis(-ramp.pitch, Math::WORLD_RIGHT) * glm::vec3(0, thickness / 2, -TestArena::RAMP_LENGTH / 2);
    ramp.size = {8, thickness, TestArena::RAMP_LENGTH};
    a.ramp = ArenaBuilder::Block(ramp);
    // Solid underneath: under the slab's raised end a car would wedge itself between slab and ground.
    const glm::vec3 highEnd = lowEnd + Math::AngleAxis(-ramp.pitch, Math::WORLD_RIGHT) * glm::vec3(0, 0, TestArena::RAMP_LENGTH);
    GameObject* base = GameObject::Create("Ramp Base");
    base->SetLayer(a.ramp->layer());
    base->transform().SetPosition({TestArena::RAMP_LANE_X, 0, 0});
    const float side = ramp.size.x / 2;
    // The base sits at z 0, so these z values are world ones, while x is relative to the lane. The
    // slope, 12 long at 12 degrees, ends about 2.49 up at z -8.26.
    const glm::vec3 wedge[6] = {{-side, 0, lowEnd.z},  {side, 0, lowEnd.z},  {-side, 0, highEnd.z},
                                {side, 0, highEnd.z}, {-side, highEnd.y, highEnd.z}, {side, highEnd.y, highEnd.z}};
    base->AddComponent<MeshCollider>()->SetMesh(wedge);
    ArenaBlock curb;
    curb.name = "Curb";
    curb.center = {TestArena::CURB_LANE_X, TestArena::CURB_HEIGHT / 2, TestArena::CURB_Z};
    curb.size = {10, TestArena::CURB_HEIGHT, 0.6f};
    a.curb = ArenaBuilder::Block(curb);
    return a;
}

}  // namespace zemba
