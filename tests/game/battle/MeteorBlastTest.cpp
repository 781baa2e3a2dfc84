// A meteor's blast through the cars' explosion receivers: every car with a box inside damageRange is
// hit once, through its armour, however many of its boxes are in range; cars outside are not; and a
// rock that lands after the level has ended deals nothing. The cars carry voxel bodies whose boxes
// are made by worker jobs, so this runs in the threaded executable.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/jobs/Jobs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/battle/MeteorPoolable.h"
#include "game/battle/MeteorTemplate.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

struct BlastCar {
    Car car;
    std::vector<float> hits;  // damage of each hit, as the car's hit points saw it
};

class MeteorBlast : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Jobs::SetWorkerCount(GetParam());
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&MeteorRecipe()};
    }

    BlastCar& AddCar(float x, float z) {
        auto c = std::make_unique<BlastCar>();
        c->car = test::SpawnBlastCar(w, {x, 0.0f, z});
        BlastCar* raw = c.get();
        c->car.unit->VehicleUnitDamagedEvent.Add([raw](VehicleUnit*, CollisionDamage d) { raw->hits.push_back(d.damage); });
        cars.push_back(std::move(c));
        return *raw;
    }

    // A meteor at `at` that warns and falls at once; returns once it has burst.
    MeteorPoolable* Drop(glm::vec3 at, float damage, float fall = 0.0f) {
        auto* m = pools->Request<MeteorPoolable>(MeteorRecipe());
        m->transform().SetPosition(at);
        m->StartFalling(0.0f, fall, damage);
        for (int i = 0; i < 200 && m->phase() != MeteorPoolable::Phase::Blast; ++i) w.Step();
        EXPECT_EQ(m->phase(), MeteorPoolable::Phase::Blast);
        return m;
    }

    int BoxesInRange(const BlastCar& c, glm::vec3 centre, float range) const {
        std::array<Collider*, 512> found{};
        const int n = Physics::OverlapSphereNonAlloc(centre, range, found, QueryFilter{1u << VoxelColliderGenerator::BOX_LAYER});
        int mine = 0;
        for (int i = 0; i < n; ++i) mine += found[static_cast<std::size_t>(i)]->attachedRigidbody() == c.car.rb.Get() ? 1 : 0;
        return mine;
    }

    PhysicsTestWorld w;
    PoolingManager* pools = nullptr;
    std::vector<std::unique_ptr<BlastCar>> cars;
};

TEST_P(MeteorBlast, HitsEveryCarInRangeOnceThroughItsArmourAndNoneOutside) {
    BlastCar& a = AddCar(0.0f, 0.0f);
    BlastCar& b = AddCar(4.2f, 0.0f);
    BlastCar& far = AddCar(20.0f, 0.0f);
    w.Step(3);  // the boxes are made
    const glm::vec3 centre{2.1f, 0.1f, 0.0f};
    const float range = MeteorTemplateSettings::DAMAGE_RANGE;
    // Both cars reach into the blast with many boxes each: more than a small fixed buffer would hold.
    EXPECT_GT(BoxesInRange(a, centre, range), 10);
    EXPECT_GT(BoxesInRange(b, centre, range), 10);
    EXPECT_GT(BoxesInRange(a, centre, range) + BoxesInRange(b, centre, range), 20);
    EXPECT_EQ(BoxesInRange(far, centre, range), 0);

    const float damage = 12.0f;
    Drop(centre, damage);
    const float landed = damage - damage * w.tuning.damage.armor;
    EXPECT_EQ(a.hits, std::vector<float>{landed});
    EXPECT_EQ(b.hits, std::vector<float>{landed});
    EXPECT_TRUE(far.hits.empty());
}

TEST_P(MeteorBlast, ARockThatLandsAfterTheLevelEndedBurstsButDealsNothing) {
    BlastCar& a = AddCar(0.0f, 0.0f);
    w.Step(3);
    auto* m = pools->Request<MeteorPoolable>(MeteorRecipe());
    m->transform().SetPosition({0.5f, 0.1f, 0.0f});
    m->StartFalling(0.0f, 0.5f, 20.0f);
    for (int i = 0; i < 200 && m->phase() != MeteorPoolable::Phase::Falling; ++i) w.Step();
    ASSERT_EQ(m->phase(), MeteorPoolable::Phase::Falling);
    w.game->EndGame(false);
    for (int i = 0; i < 200 && m->phase() != MeteorPoolable::Phase::Blast; ++i) w.Step();
    EXPECT_EQ(m->phase(), MeteorPoolable::Phase::Blast) << "the rock lands";
    EXPECT_TRUE(m->meteorExplosionFX->isPlaying()) << "and bursts";
    EXPECT_TRUE(a.hits.empty()) << "without damage";
}

INSTANTIATE_TEST_SUITE_P(Workers, MeteorBlast, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
