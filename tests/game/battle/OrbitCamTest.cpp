// The orbit camera: the followed point snaps to a new target at once, then eases; the heading eases at
// its own fixed rate; the settled offset follows the authored angles and distance.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "game/battle/OrbitCamController.h"
#include "game/battle/OrbitCamTarget.h"

namespace zemba {
namespace {

class OrbitCamTest : public ::testing::Test {
protected:
    OrbitCamTest() {
        cam = GameObject::Create("Camera")->AddComponent<OrbitCamController>();
        cam->horizontal = 180.0f;
        cam->vertical = 30.0f;
        cam->zoom = 10.0f;
        cam->smoothness = 5.0f;
        target = GameObject::Create("Car")->AddComponent<OrbitCamTarget>();
    }
    void Frame() { world.Frame(1.0 / 60.0); }
    World world;
    OrbitCamController* cam = nullptr;
    OrbitCamTarget* target = nullptr;
};

TEST_F(OrbitCamTest, TheTargetHandsItselfOverAndTheFirstFrameIsAlreadySettled) {
    Frame();
    EXPECT_EQ(cam->target(), &target->transform());
    const glm::vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 6.0f, 1e-4);
    EXPECT_NEAR(p.z, -8.660f, 1e-3);
    const glm::vec3 look = glm::normalize(glm::vec3(0, 1, 0) - p);
    EXPECT_NEAR(glm::dot(cam->transform().forward(), look), 1.0f, 1e-5) << "looking at (0, 1, 0)";
}

TEST_F(OrbitCamTest, TheFollowedPointEasesWithTheAuthoredSmoothness) {
    Frame();
    target->transform().SetPosition({10, 0, 0});
    Frame();
    EXPECT_NEAR(cam->delayedTargetPos.x, 10.0f * (1.0f - std::exp(-5.0f / 60.0f)), 1e-4);
    EXPECT_FLOAT_EQ(cam->delayedTargetPos.y, 1.0f);
    // A new target snaps at once.
    OrbitCamTarget* other = GameObject::Create("Other")->AddComponent<OrbitCamTarget>();
    other->transform().SetPosition({-4, 2, 7});
    cam->SetTarget(other);
    EXPECT_EQ(cam->delayedTargetPos, glm::vec3(-4, 3, 7));
}

TEST_F(OrbitCamTest, TheHeadingEasesAtThreePerSecond) {
    Frame();
    target->transform().SetRotation(Math::AngleAxis(90.0f, Math::WORLD_UP));
    for (int i = 0; i < 60; ++i) Frame();
    const float turned = Math::SignedAngle({0, 0, 1}, cam->lastForward, Math::WORLD_UP);
    // 95 % of the vector difference is covered in a second; re-normalising each frame keeps the
    // heading a little behind the 87 degrees that the unnormalised blend would point at.
    EXPECT_GT(turned, 82.0f);
    EXPECT_LT(turned, 88.0f);
    EXPECT_NEAR(glm::length(cam->lastForward), 1.0f, 1e-5);
}

TEST_F(OrbitCamTest, ATargetPointingStraightUpKeepsTheLastHeading) {
    Frame();
    target->transform().SetRotation(Math::AngleAxis(-90.0f, Math::WORLD_RIGHT));
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(glm::length(cam->lastForward), 1.0f, 1e-5);
    EXPECT_GT(glm::distance(cam->transform().position(), cam->delayedTargetPos), 9.99f) << "the offset never collapses";
}

}  // namespace
}  // namespace zemba
