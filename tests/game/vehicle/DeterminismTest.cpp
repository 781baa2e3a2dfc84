// The same scene, seed and inputs, run twice in fixed 0.02 s frames, end with bit-identical cars.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

struct Outcome {
    std::vector<float> state;  // positions, rotations, velocities of every car
    int rams = 0;
    float travelled = 0.0f;
};

// Six cars in a ring, all at full throttle toward the middle where they meet, then each picking a
// random new heading every second.
Outcome Play(std::uint64_t seed) {
    PhysicsTestWorld w;
    Random::InitState(seed);
    std::vector<Car> cars;
    Outcome out;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 60.0f;
        const glm::vec3 p = Math::AngleAxis(a, Math::WORLD_UP) * glm::vec3(0, 0, 20);
        cars.push_back(w.SpawnCar(p.x, p.z, a + 180.0f));  // facing the centre
        cars.back().generator->DamageGeneratedEvent.Add([&out](CollisionDamage, CollisionDamageReceiver*) { ++out.rams; });
    }
    std::vector<glm::vec3> start;
    for (const Car& c : cars) {
        c.controller->SetTargetThrottle(1.0f);
        start.push_back(c.root->transform().position());
    }
    for (int frame = 0; frame < 700; ++frame) {
        if (frame >= 150 && frame % 50 == 0)
            for (const Car& c : cars) {
                const glm::vec2 d = Random::insideUnitCircle();
                c.controller->SetTargetHeading({d.x, 0.0f, d.y});
            }
        w.Step();
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const Car& c = cars[i];
        const glm::vec3 p = c.root->transform().position();
        const glm::quat q = c.root->transform().rotation();
        const glm::vec3 v = c.rb->velocity();
        out.state.insert(out.state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
        out.travelled += glm::length(p - start[i]);
    }
    return out;
}

TEST(Determinism, TheSameSceneSeedAndInputsEndInBitIdenticalCarPositions) {
    const Outcome a = Play(7);
    const Outcome b = Play(7);
    ASSERT_EQ(a.state.size(), b.state.size());
    EXPECT_EQ(std::memcmp(a.state.data(), b.state.data(), a.state.size() * sizeof(float)), 0);
    EXPECT_EQ(a.rams, b.rams);
    // Not a trivial scene: the cars went places and hit each other.
    EXPECT_GT(a.travelled, 100.0f);
    EXPECT_GT(a.rams, 0);
    // And the inputs matter: another seed ends elsewhere.
    const Outcome c = Play(8);
    EXPECT_NE(std::memcmp(a.state.data(), c.state.data(), a.state.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace zemba
