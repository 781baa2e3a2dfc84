// The content catalogue's geometry: the wheel clearance every chassis and bumper keeps free, and the
// front profile a bumper is fitted to.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "tools/voxel/VoxelContentCatalogue.h"

namespace zemba {
namespace {

TEST(WheelClearance, ACubeIsInTheWayWhereItReachesAWheelsSpace) {
    const WheelClearance w;  // track 0.8, axles 1.3 and -1.3 at 0.425, radius 0.6, half width 0.24, front reach 0.14
    const double h = 0.0695;
    const struct {
        glm::dvec3 centre;
        bool inTheWay;
        const char* why;
    } cases[] = {
        {{0.8, 0.425, 1.3}, true, "at the front wheel's centre"},
        {{-0.8, 0.425, -1.3}, true, "at a rear wheel's centre, either side"},
        {{0.4865, 0.425, -1.3}, false, "inside the rear band: its face at 0.556 stays short of 0.56"},
        {{0.4865, 0.425, 1.3}, true, "the front band reaches in further for steering"},
        {{0.3475, 0.425, 1.3}, false, "the front wheels' inner reach ends at 0.42"},
        {{1.1815, 0.425, -1.3}, false, "a rear skirt beyond the tire's outer face"},
        {{1.1815, 0.425, 1.3}, true, "no skirt over a steered wheel"},
        {{0.8, 1.1815, 1.3}, false, "a fender above the wheel: its face at 1.112 is out of the 1.025 disc"},
        {{0.8, 1.0425, 1.3}, true, "one row lower it is in"},
        {{0.8, 0.425, 2.0155}, false, "ahead of the front wheel"},
        {{0.8, 0.425, 0.0}, false, "between the wheels"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.Intersects(c.centre, h), c.inTheWay) << c.why;
}

TEST(FrontProfile, ABumperSeesTheFrontSlabOfItsChassis) {
    VoxelCloudSO chassis;
    // A long low body 4 columns a side and a narrow tall nose post right at the front.
    for (int x = -4; x < 4; ++x)
        for (int z = -10; z < 10; ++z) chassis.localPositions.emplace_back((x + 0.5f) * 0.139f, 0.3475f, (z + 0.5f) * 0.139f, 0.0f);
    for (int y = 3; y < 9; ++y) chassis.localPositions.emplace_back(0.0695f, (y + 0.5f) * 0.139f, 9.5f * 0.139f, 0.0f);
    const FrontProfile p = VoxelContentCatalogue::MeasureFront(chassis, 0.139);
    EXPECT_NEAR(p.front, 1.39, 1e-5);
    EXPECT_NEAR(p.halfWidth, 0.556, 1e-5);
    EXPECT_NEAR(p.bodyHalfWidth, 0.556, 1e-5);
    EXPECT_NEAR(p.bottom, 0.278, 1e-5);
    EXPECT_NEAR(p.top, 1.251, 1e-5);
    const auto v = p.AsVariables(0.139);
    EXPECT_NEAR(v.at("height"), 0.973, 1e-5);
    EXPECT_NEAR(v.at("mid"), 0.7645, 1e-5);
}

}  // namespace
}  // namespace zemba
