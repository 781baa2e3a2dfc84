// Computer drivers loose in the test arena. Four of them, with the player's car circling on an
// autopilot and flee points spread around, chase, ram and flee for a minute without sticking to a
// wall for long, and the same seed replays the same minute to the bit. Also the two traps such a
// minute found: a car nose-first against a wall must swing away, and no car may wedge itself under
// the ramp's raised end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/AITestWorld.h"
#include "support/TestArenaScene.h"

namespace zemba {
namespace {

constexpr int FRAMES = 3000;  // 60 s of 0.02 s frames
constexpr float SLOW = 1.0f;  // units/s

struct CarRecord {
    float travelled = 0.0f;    // horizontal path length
    float slowSeconds = 0.0f;  // below SLOW, in total
    float longestSlow = 0.0f;  // the longest stretch below SLOW
    int rams = 0;
    int flights = 0;
};

struct Minute {
    std::vector<float> state;  // every AI car's position, rotation and velocity at the end
    std::vector<CarRecord> cars;
};

Minute Play(std::uint64_t seed) {
    Random::InitState(seed);
    AITestWorld w;
    for (float x : {-90.0f, 90.0f})
        for (float z : {-90.0f, 90.0f}) w.AddFleePoint(x, z);
    w.AddFleePoint(0.0f, 100.0f);
    w.AddFleePoint(0.0f, -100.0f);

    // The player's car circles and is never destroyed, so there is always a player to chase.
    Car player = w.SpawnParkedCar(-30.0f, 40.0f, 180.0f, true);
    player.unit->Initialize(1e9f);
    auto* autopilot = player.root->AddComponent<TestCircleDriver>();
    autopilot->centre = {0.0f, 0.0f, 40.0f};
    autopilot->radius = 30.0f;

    // Cautious, hunter, rammer and a second hunter in the corners, facing the middle. Tough enough to
    // last the minute: what is measured here is driving, not dying.
    const float corners[4][3] = {{-70, -70, 45}, {70, -70, -45}, {-70, 70, 135}, {70, 70, -135}};
    const int brains[4] = {0, 1, 2, 1};
    std::vector<AITestCar> ai;
    Minute out;
    out.cars.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
        ai.push_back(w.SpawnAICar(corners[i][0], corners[i][1], corners[i][2], brains[i]));
        ai.back().car.unit->Initialize(1e9f);
        ai.back().car.generator->DamageGeneratedEvent.Add([&out, i](CollisionDamage, CollisionDamageReceiver*) { ++out.cars[i].rams; });
    }

    std::vector<glm::vec3> last;
    std::vector<float> slowRun(ai.size(), 0.0f);
    std::vector<bool> fleeing(ai.size(), false);
    for (const AITestCar& c : ai) last.push_back(c.car.root->transform().position());
    for (int frame = 0; frame < FRAMES; ++frame) {
        w.Step();
        for (std::size_t i = 0; i < ai.size(); ++i) {
            CarRecord& r = out.cars[i];
            const glm::vec3 p = ai[i].car.root->transform().position();
            r.travelled += glm::length(glm::vec2(p.x - last[i].x, p.z - last[i].z));
            last[i] = p;
            const bool slow = glm::length(ai[i].car.rb->velocity()) < SLOW;
            slowRun[i] = slow ? slowRun[i] + 0.02f : 0.0f;
            if (slow) r.slowSeconds += 0.02f;
            r.longestSlow = std::max(r.longestSlow, slowRun[i]);
            const bool nowFleeing = dynamic_cast<AIVehicleDriver::FleeState*>(ai[i].driver->activeState.get()) != nullptr;
            if (nowFleeing && !fleeing[i]) ++r.flights;
            fleeing[i] = nowFleeing;
        }
    }
    for (const AITestCar& c : ai) {
        const glm::vec3 p = c.car.root->transform().position();
        const glm::quat q = c.car.root->transform().rotation();
        const glm::vec3 v = c.car.rb->velocity();
        out.state.insert(out.state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
    }
    return out;
}

TEST(AIArena, FourDriversChaseRamAndFleeForAMinuteWithoutStickingForLong) {
    Debug::Clear();
    int rams = 0;
    for (const std::uint64_t seed : {1u, 2u, 3u, 2024u}) {
        const Minute m = Play(seed);
        for (std::size_t i = 0; i < m.cars.size(); ++i) {
            const CarRecord& r = m.cars[i];
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", car " << i << ": " << r.travelled << " units, "
                                              << r.slowSeconds << " s slow (longest " << r.longestSlow << " s), "
                                              << r.rams << " rams, " << r.flights << " flights");
            EXPECT_GT(r.travelled, 500.0f);  // over 8 units/s on average
            EXPECT_LT(r.longestSlow, 6.0f);  // no car sits against anything for long
            EXPECT_LT(r.slowSeconds, 12.0f);
            EXPECT_GE(r.flights, 1);
            rams += r.rams;
        }
    }
    EXPECT_GT(rams, 4);
    EXPECT_EQ(Debug::Count(LogType::Warning) + Debug::Count(LogType::Error), 0u);
}

TEST(AIArenaReplay, TheSameSeedPlaysTheSameMinuteToTheBit) {
    const Minute a = Play(7);
    const Minute b = Play(7);
    ASSERT_EQ(a.state.size(), b.state.size());
    EXPECT_EQ(std::memcmp(a.state.data(), b.state.data(), a.state.size() * sizeof(float)), 0);
    for (std::size_t i = 0; i < a.cars.size(); ++i) EXPECT_EQ(a.cars[i].rams, b.cars[i].rams);
    const Minute c = Play(8);  // and the seed matters
    EXPECT_NE(std::memcmp(a.state.data(), c.state.data(), a.state.size() * sizeof(float)), 0);
}

// A car pinned nose-first against a wall with its goal behind it is told to turn around at full lock
// and full throttle; it has to swing away rather than push against the wall.
TEST(AIArenaTraps, ACarNoseFirstAgainstAWallSwingsAwayFromIt) {
    AITestWorld w;
    const float wallFace = TestArena::HALF_SIZE - 1.0f;
    const float noseToOrigin = w.physics.tuning.body.chassisSize.z / 2.0f;
    w.SpawnParkedCar(0.0f, 60.0f, 0.0f, true);
    AIConfigSO brain;
    brain.chaseStopChance = 0.0f;
    brain.crashChance = 0.0f;
    brain.playerChaseChance = 1.0f;
    AITestCar ai = w.SpawnAICar(10.0f, wallFace - noseToOrigin - 0.05f, 0.0f, 0, brain);
    w.Step(150);  // 3 s
    const glm::vec3 p = ai.car.root->transform().position();
    EXPECT_LT(p.z, wallFace - 10.0f) << "still at the wall";
    EXPECT_LT(ai.car.root->transform().forward().z, 0.0f);
}

// The ramp's slab rises to 2.5 units; underneath its raised end a car would wedge itself between the
// slab and the ground.
TEST(AIArenaTraps, ACarDrivenAtTheRampsRaisedEndStopsAtItsBackInsteadOfGoingUnder) {
    PhysicsTestWorld w;
    Car car = w.SpawnCar(TestArena::RAMP_LANE_X, 10.0f, 180.0f);  // facing -z, toward the raised end
    const glm::vec3 highEnd = glm::vec3(TestArena::RAMP_LANE_X, 0, TestArena::RAMP_START_Z) +
                              Math::AngleAxis(-TestArena::RAMP_DEGREES, Math::WORLD_RIGHT) * glm::vec3(0, 0, TestArena::RAMP_LENGTH);
    float nearest = 1e9f;
    for (int frame = 0; frame < 200; ++frame) {
        car.controller->SetTargetHeading({0.0f, 0.0f, -1.0f});
        car.controller->SetTargetThrottle(1.0f);
        w.Step();
        nearest = std::min(nearest, car.root->transform().position().z);
    }
    EXPECT_GT(nearest, highEnd.z) << "under the ramp";
}

}  // namespace
}  // namespace zemba
