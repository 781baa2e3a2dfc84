// One fixed step of the physics world: eight test cars driving in the test arena, beside eight plain
// boxes of the same mass and chassis in the same world. The difference is the price of the wheels and
// the controllers. `bullet_allocs` counts the blocks Bullet took during the timed steps (after a first
// second that fills its pools): it should read 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/PhysicsTestWorld.h"
#include "support/TestArenaScene.h"

namespace zemba {
namespace {

enum class Load { Cars, Boxes };

void BM_PhysicsStep(benchmark::State& state, Load load) {
    PhysicsTestWorld w;
    std::vector<Car> cars;
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < TEST_ARENA_LANES; ++i) {
        if (load == Load::Cars) {
            cars.push_back(SpawnCircleCar(w.tuning, i));  // its driver steers the circle every frame
            continue;
        }
        const glm::vec3 p = CircleCentre(i) - glm::vec3(TEST_ARENA_CIRCLE_RADIUS, 0.0f, 0.0f);
        GameObject* go = GameObject::Create("Box");
        go->transform().SetPosition(p + glm::vec3(0, w.tuning.body.chassisSize.y * 0.5f + 0.01f, 0));
        go->AddComponent<BoxCollider>()->SetSize(w.tuning.body.chassisSize);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(w.tuning.body.mass);
        boxes.push_back(rb);
    }
    int frame = 0;
    auto drive = [&] {
        // Boxes are pushed around circles (a box at rest would fall asleep).
        for (Rigidbody* rb : boxes) {
            const float a = static_cast<float>(frame) * 2.0f;
            rb->AddForce(Math::AngleAxis(a, Math::WORLD_UP) * glm::vec3(0, 0, 15000.0f));
        }
        ++frame;
        w.Step();
    };
    for (int i = 0; i < 50; ++i) drive();
    const std::uint64_t before = PhysicsWorld::BulletAllocationCount();
    for (auto _ : state) drive();
    state.counters["bullet_allocs"] =
        benchmark::Counter(static_cast<double>(PhysicsWorld::BulletAllocationCount() - before));
    state.counters["bodies"] = PhysicsWorld::Get().stats().bodies;
}

BENCHMARK_CAPTURE(BM_PhysicsStep, 8cars, Load::Cars)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PhysicsStep, 8boxes, Load::Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
