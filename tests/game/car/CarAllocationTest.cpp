// Once the pools are warm, a car built from the game's own template takes no heap memory for a hit
// and its debris burst, for a repair with its fly-in and release, nor for a respawn of the whole car
// (its cubes flown in, its skeleton eased home). Counted by support/CountingAllocator, so this lives in
// a binary of its own.
//
// Left out: the physics layer makes its records whenever a body or collider enters the world (a debris
// cube handed out, a collision box switched back on), so the pooled debris cubes' bodies and the car's
// boxes and hulls are switched off once warm, as the voxel coupling's own allocation test does. And the
// killing hit, which copies the explosion template (the explosion is not pooled): it is counted, not
// held to zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CarTemplates.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"
#include "support/CountingAllocator.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

class CarAllocation : public ::testing::Test {
protected:
    CarAllocation() {
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = CarTemplates::PoolRecipes();
    }
    void SetUp() override {
        car = CarAssembly::Spawn(CarAssembly::Template(CarTemplates::Blueprint("Car", CarDriver::None)), CarConfig{}, {0, 0, 0},
                                 glm::quat(1, 0, 0, 0));
        w.Step(2);
        ASSERT_TRUE(car.body && car.body->IsInitialized());
    }
    void Seconds(float seconds) { w.Step(static_cast<int>(seconds / PhysicsTestWorld::FIXED_DT + 0.5)); }
    void Hit(float damage, glm::vec3 local) {
        CollisionDamage d;
        d.damage = damage;
        d.point = car.root->transform().TransformPoint(local);
        car.receiver->TakeDamage(d);
    }
    void HitAndRepair(int round) {
        Hit(8.0f, {static_cast<float>(round % 5) * 0.4f - 0.8f, 0.5f, 1.2f});
        w.Step();
        car.unit->RepairVehicle(0.08f);
        Seconds(1.8f);
    }
    void Kill() {
        Hit(1e6f, {0.0f, 0.5f, 0.0f});
        w.Step();
    }
    void Respawn() {
        car.unit->Respawn();
        Seconds(1.8f);
    }
    void PhysicsOff() {
        const Transform& parked = *pools->GetPool(CarTemplates::DebrisRecipe())->poolableParent();
        for (int i = 0; i < parked.childCount(); ++i) {
            GameObject& piece = parked.GetChild(i)->gameObject();
            piece.GetComponent<Rigidbody>()->SetEnabled(false);
            piece.GetComponent<BoxCollider>()->SetEnabled(false);
        }
        GameObject& body = car.body->gameObject();
        for (const auto& group : body.GetComponent<VoxelMeshBuilder>()->builders())
            if (group->targetCollider()) group->targetCollider()->SetEnabled(false);
        for (BoxCollider* box : body.GetComponent<VoxelColliderGenerator>()->boxColliders()) box->SetEnabled(false);
    }

    PhysicsTestWorld w;
    PoolingManager* pools = nullptr;
    Car car;
};

TEST_F(CarAllocation, HitsBurstsRepairsAndRespawnsAllocateNothingOnceThePoolsAreWarm) {
    // Until every piece has been out once and the frame's job records and lists have peaked; the
    // debris of these rounds has gone back by the time the counting starts.
    for (int i = 0; i < 6; ++i) HitAndRepair(i);
    Kill();
    Respawn();
    Seconds(8.0f);
    PhysicsOff();
    for (int i = 0; i < 6; ++i) HitAndRepair(i);
    Kill();
    Respawn();
    Seconds(8.0f);

    const std::uint64_t hits = CountingAllocator::During([&] {
        for (int i = 0; i < 6; ++i) HitAndRepair(i);
    });
    const std::uint64_t kill = CountingAllocator::During([&] { Kill(); });
    const std::uint64_t respawn = CountingAllocator::During([&] { Respawn(); });
    EXPECT_EQ(hits, 0u) << "six hits with their bursts, repairs and fly-ins";
    EXPECT_EQ(respawn, 0u) << "a respawn with its fly-in, the skeleton's return and the release";
    std::printf("the killing hit (the explosion's copy): %llu heap blocks\n", static_cast<unsigned long long>(kill));
    EXPECT_TRUE(car.unit->IsValid());
}

}  // namespace
}  // namespace zemba
