// Where a blast lands on a car: the nearest box, the face that looks at the explosion, the reference
// height, and boxes that are off or equally near.
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/Math.h"
#include "game/voxel/VoxelExplosionDamageReceiver.h"

namespace zemba {
namespace {

// A collision box as the generator places it: local position (cx, 0.75, cz), scale (w, 1, l).
glm::mat4 Box(float cx, float cz, float w, float l, const glm::mat4& car = glm::mat4(1.0f)) {
    return glm::scale(glm::translate(car, glm::vec3(cx, 0.75f, cz)), glm::vec3(w, 1.0f, l));
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(VoxelExplosionGeometry, HitLandsOnTheFaceTowardTheExplosion) {
    const std::vector<glm::mat4> boxes = {Box(0.0f, 0.0f, 1.0f, 2.0f), Box(-3.0f, 5.0f, 1.0f, 1.0f)};
    const auto hit = VoxelExplosionDamageReceiver::FindHit({10.0f, 0.0f, 0.0f}, glm::vec3(0.0f), boxes);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->box, 0);
    ExpectNear(hit->point, {0.5f, 1.0f, 0.0f});
    ExpectNear(hit->direction, {-1.0f, 0.0f, 0.0f});
}

TEST(VoxelExplosionGeometry, ReferenceHeightFollowsTheCarAndTheBoxTurnsWithIt) {
    const glm::mat4 car = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f)), Math::PI / 2, Math::WORLD_UP);
    const std::vector<glm::mat4> boxes = {Box(0.0f, 0.0f, 1.0f, 2.0f, car)};
    // Turned a quarter, the box is 2 long along world x: its face toward +x is at x = 1.
    const auto hit = VoxelExplosionDamageReceiver::FindHit({10.0f, 0.0f, 0.5f}, glm::vec3(0.0f, 2.0f, 0.0f), boxes);
    ASSERT_TRUE(hit.has_value());
    ExpectNear(hit->point, {1.0f, 3.0f, 0.5f});
}

TEST(VoxelExplosionGeometry, ExplosionAtTheCarHasNoDirection) {
    const std::vector<glm::mat4> boxes = {Box(0.0f, 0.0f, 1.0f, 1.0f)};
    const auto hit = VoxelExplosionDamageReceiver::FindHit({0.0f, 5.0f, 0.0f}, glm::vec3(0.0f), boxes);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->direction, glm::vec3(0.0f));
    ExpectNear(hit->point, {0.0f, 1.0f, 0.0f});  // the probe is the reference point itself, inside the box
}

TEST(VoxelExplosionGeometry, EquallyNearBoxesGoToTheFirstAndNoBoxMeansNoHit) {
    const std::vector<glm::mat4> boxes = {Box(-1.0f, 0.0f, 1.0f, 1.0f), Box(1.0f, 0.0f, 1.0f, 1.0f)};
    const auto hit = VoxelExplosionDamageReceiver::FindHit({0.0f, 0.0f, 10.0f}, glm::vec3(0.0f), boxes);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->box, 0);
    EXPECT_FALSE(VoxelExplosionDamageReceiver::FindHit({0.0f, 0.0f, 10.0f}, glm::vec3(0.0f), {}).has_value());
}

TEST(VoxelExplosionGeometry, NearestPointOnABox) {
    const glm::mat4 box = Box(0.0f, 0.0f, 2.0f, 2.0f);
    ExpectNear(VoxelExplosionDamageReceiver::NearestPointOnBox(box, {0.5f, 0.75f, -0.5f}), {0.5f, 0.75f, -0.5f});
    ExpectNear(VoxelExplosionDamageReceiver::NearestPointOnBox(box, {4.0f, 9.0f, -4.0f}), {1.0f, 1.25f, -1.0f});
}

}  // namespace
}  // namespace zemba
