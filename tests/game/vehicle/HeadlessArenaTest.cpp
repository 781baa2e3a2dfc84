// The test arena scene as a headless run loads it: cars drive their circles for a minute of fixed
// frames, stay on the ground, and nothing is logged.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestArenaScene.h"

namespace zemba {
namespace {

TEST(HeadlessArena, CarsDriveTheirCirclesForAMinuteWithoutAWord) {
    Debug::Clear();
    World world;
    RegisterTestArenaScene(2, 8);
    world.LoadFirstScene(2);
    const auto drivers = GameObject::FindObjectsOfType<TestCircleDriver>();
    ASSERT_EQ(drivers.size(), 8u);
    for (int i = 0; i < 3000; ++i) {
        world.Frame(0.02);
        if (i % 100 != 0) continue;
        for (TestCircleDriver* d : drivers) ASSERT_GT(d->transform().position().y, 0.0f);
    }
    for (TestCircleDriver* d : drivers) {
        const glm::vec3 p = d->transform().position();
        EXPECT_NEAR(glm::length(glm::vec2(p.x - d->centre.x, p.z - d->centre.z)), d->radius, 5.0f);
        EXPECT_GT(glm::length(d->gameObject().GetComponent<Rigidbody>()->velocity()), 10.0f);
    }
    EXPECT_EQ(Debug::Count(LogType::Warning) + Debug::Count(LogType::Error), 0u);
}

}  // namespace
}  // namespace zemba
