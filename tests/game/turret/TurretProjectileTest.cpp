// Turret projectiles: what stops them, whom they damage and how much, homing, expiry, and that every
// way out leaves its impact effect and hands the projectile back to its pool.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/TrailRenderer.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "tests/game/turret/TurretTestWorld.h"

namespace zemba {
namespace {

using test::TestTarget;
using test::TurretTestWorld;

struct Hit {
    CollisionDamageReceiver* receiver;
    CollisionDamage damage;
};

class TurretProjectiles : public ::testing::Test {
protected:
    TurretTestWorld w{40.0f};
    std::vector<Hit> hits;

    // A projectile from the machine gun's pool, launched from `from` along `direction`.
    TurretProjectilePoolable* Launch(GameObject* shooter, glm::vec3 from, glm::vec3 direction, float damage = 10.0f,
                                     Transform* target = nullptr) {
        auto* p = w.pools->Request<TurretProjectilePoolable>(w.Config(TurretType::MachineGun).projectileRecipe);
        p->Launch(shooter, from, Math::LookRotation(direction), damage, target);
        p->DamageGeneratedEvent.Clear();
        p->DamageGeneratedEvent.Add([this](TurretProjectilePoolable*, CollisionDamageReceiver* r, CollisionDamage d) { hits.push_back({r, d}); });
        return p;
    }
    // Steps until the projectile is back in its pool (at most `seconds`).
    void FlyOut(const TurretProjectilePoolable* p, float seconds = 1.0f) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f) && !p->insidePool; ++i) w.Step(1);
    }
    // The position of the one effect of that kind handed out, or NaN.
    glm::vec3 EffectOut(const char* name) {
        Pool& pool = w.EffectPool(name);
        Transform* parking = pool.poolableParent();
        for (int i = 0; i < parking->childCount(); ++i) {
            auto* fx = parking->GetChild(i)->gameObject().GetComponent<StandardPoolable>();
            if (fx && !fx->insidePool) return fx->transform().position();
        }
        return glm::vec3(std::numeric_limits<float>::quiet_NaN());
    }
};

TEST_F(TurretProjectiles, StopsAtTheFirstEnvironmentSurfaceInItsPath) {
    w.Wall({0, 1, 10}, {4, 4, 0.5f});
    TestTarget between = w.MakeCar({0, 1, 12});
    w.Wall({0, 1, 14}, {4, 4, 0.5f});
    TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, {0, 0, 1});
    FlyOut(p);
    ASSERT_TRUE(p->insidePool);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(between.unit->currentHP, 100.0f);
    const glm::vec3 fx = EffectOut("BulletSparks");
    EXPECT_NEAR(fx.z, 9.75f, 1e-3f) << "on the first wall's near face";
    EXPECT_NEAR(fx.x, 0.0f, 1e-4f);
    EXPECT_NEAR(fx.y, 1.0f, 1e-4f);
    EXPECT_EQ(TurretTestWorld::Out(w.EffectPool("BulletImpact")), 0);
}

TEST_F(TurretProjectiles, DamagesTheFirstCarOnItsWayNeverItsShooterEvenWhenLaunchedInsideIt) {
    TestTarget shooter = w.MakeCar({0, 1, 0}, 100.0f, {2, 1.5f, 4});  // a car's size: three frames to fly out of
    TestTarget first = w.MakeCar({0, 1, 8});
    TestTarget second = w.MakeCar({0, 1, 11});
    TurretProjectilePoolable* p = Launch(shooter.root, shooter.position(), {0, 0, 1});
    FlyOut(p);
    ASSERT_TRUE(p->insidePool);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].receiver, first.receiver);
    EXPECT_EQ(shooter.unit->currentHP, 100.0f);
    EXPECT_LT(first.unit->currentHP, 100.0f);
    EXPECT_EQ(second.unit->currentHP, 100.0f);
    const CollisionDamage& d = hits[0].damage;
    EXPECT_FALSE(d.applyForce);
    EXPECT_TRUE(d.showIndicator);
    EXPECT_EQ(d.source.Get(), shooter.root);
    EXPECT_NEAR(glm::length(d.direction - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(d.point.z, 7.5f, 0.3f) << "at the first car's near face, give or take the trigger radius";
    EXPECT_LT(glm::length(EffectOut("BulletImpact") - d.point), 1e-4f);
}

TEST_F(TurretProjectiles, PassesThroughBodiesWithoutADamageReceiver) {
    GameObject* crate = GameObject::Create("Crate");
    crate->SetLayer(w.carLayer);
    crate->transform().SetPosition({0, 1, 5});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>()->useGravity = false;
    TestTarget car = w.MakeCar({0, 1, 10});
    TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, {0, 0, 1});
    FlyOut(p);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].receiver, car.receiver);
}

TEST_F(TurretProjectiles, AShotPassingACarWithinItsTriggerRadiusHitsItAndOneFartherOffMissesIt) {
    struct Case {
        float offset;  // of the flight line from the car's side, beyond it
        bool hits;
    };
    for (const Case c : {Case{0.1f, true}, Case{0.2f, true}, Case{0.35f, false}}) {
        hits.clear();
        TestTarget car = w.MakeCar({0, 1, 10});
        TurretProjectilePoolable* p = Launch(nullptr, {0.5f + c.offset, 1, 0}, {0, 0, 1});
        FlyOut(p);
        EXPECT_EQ(hits.size(), c.hits ? 1u : 0u) << "passing " << c.offset << " beside it";
        Object::Destroy(car.root);
        w.Step(1);
    }
}

TEST(TurretProjectileTrail, ALaunchStartsTheTrailAfreshWhereTheShotLeaves) {
    TurretTestWorld w(40.0f, 1);  // one projectile, used again and again
    const PoolRecipe& recipe = w.Config(TurretType::MachineGun).projectileRecipe;
    auto* p = w.pools->Request<TurretProjectilePoolable>(recipe);
    p->Launch(nullptr, {0, 1, 0}, glm::quat(1, 0, 0, 0), 1.0f, nullptr);
    w.Seconds(0.3f);
    TrailRenderer* trail = p->GetComponentInChildren<TrailRenderer>();
    ASSERT_GT(trail->positionCount(), 2);
    p->Dispose();
    ASSERT_EQ(w.pools->Request<TurretProjectilePoolable>(recipe), p);
    p->Launch(nullptr, {30, 1, 30}, glm::quat(1, 0, 0, 0), 1.0f, nullptr);
    w.Step(1);
    ASSERT_GT(trail->positionCount(), 0);
    for (int i = 0; i < trail->positionCount(); ++i)
        EXPECT_LT(glm::length(trail->GetPosition(i) - glm::vec3(30, 1, 30)), 1.0f) << "point " << i << " is left from the last shot";
}

TEST_F(TurretProjectiles, TwoCarsTouchedInTheSameFrameTakeOneHitBetweenThem) {
    // Side by side, touching along x = 0, right where the projectile arrives in its first frame.
    TestTarget left = w.MakeCar({-0.5f, 1, 0.8f});
    TestTarget right = w.MakeCar({0.5f, 1, 0.8f});
    TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, {0, 0, 1});
    w.Step(1);
    EXPECT_TRUE(p->insidePool);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ((left.unit->currentHP < 100.0f) + (right.unit->currentHP < 100.0f), 1);
}

TEST_F(TurretProjectiles, CarriesItsDamageTimesAFactorDrawnOncePerPooledObject) {
    TestTarget car = w.MakeCar({0, 1, 6});
    car.receiver->Initialize(0.25f);
    float seen = 0.0f;
    car.unit->VehicleUnitDamagedEvent.Add([&](VehicleUnit*, CollisionDamage d) { seen = d.damage; });
    TurretProjectilePoolable* first = nullptr;
    for (int round = 0; round < 3; ++round) {
        TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, {0, 0, 1}, 10.0f);
        // The pool is first in, first out: the same object comes round again after the others.
        if (!first) first = p;
        FlyOut(p);
        ASSERT_EQ(hits.size(), static_cast<std::size_t>(round + 1));
        const float generated = hits.back().damage.damage;
        EXPECT_GE(generated, 9.0f);
        EXPECT_LE(generated, 11.0f);
        EXPECT_FLOAT_EQ(generated, 10.0f * p->damageRandomizer);
        EXPECT_FLOAT_EQ(seen, generated * 0.75f) << "the car feels it after its armour";
    }
    // Back to the first object: its factor has not been drawn again.
    const float factor = first->damageRandomizer;
    bool cameRound = false;
    for (std::size_t i = 0; i <= w.ProjectilePool().CreatedCount() && !cameRound; ++i) {
        auto* p = w.pools->Request<TurretProjectilePoolable>(w.Config(TurretType::MachineGun).projectileRecipe);
        cameRound = p == first;
        p->Dispose();
    }
    ASSERT_TRUE(cameRound);
    EXPECT_EQ(first->damageRandomizer, factor);
}

TEST_F(TurretProjectiles, AHomingShotTurnsOntoItsTargetEveryFrameEvenAfterThatCarIsDestroyed) {
    TestTarget target = w.MakeCar({6, 0, 10}, 100.0f, {1, 3, 1});
    target.rb->SetVelocity({-3, 0, 0});
    TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, {0, 0, 1}, 10.0f, &target.root->transform());
    target.Kill();
    for (int i = 0; i < 5; ++i) {
        w.Step(1);
        if (p->insidePool) break;
        const glm::vec3 toAim = glm::normalize(target.position() + Math::WORLD_UP - p->transform().position());
        // It turned in this frame's update, toward where the car was then; the car has moved on by one step.
        EXPECT_GT(glm::dot(p->transform().forward(), toAim), 0.99f) << "frame " << i;
    }
    FlyOut(p);
    ASSERT_EQ(hits.size(), 1u) << "a straight shot along +z would have passed six units to the car's side";
    EXPECT_EQ(hits[0].receiver, target.receiver);
}

// At 150 units per second a shot moves 3 units a frame, more than its surface probe's own 2 units.
TEST(TurretFastProjectiles, AFastShotStopsAtAThinWallAndMeetsACarStandingInFrontOfASurfaceFirst) {
    TurretTestWorld w(150.0f);
    w.Wall({0, 1, 10.5f}, {4, 4, 0.1f});  // between two frames' positions, 9 and 12
    TestTarget car = w.MakeCar({6, 1, 18.5f}, 100.0f, {1, 1, 0.4f});
    w.Wall({6, 1, 19.5f}, {4, 4, 1.1f});  // its face a quarter unit behind the car
    std::vector<CollisionDamageReceiver*> hit;
    for (const float x : {0.0f, 6.0f}) {
        auto* p = w.pools->Request<TurretProjectilePoolable>(w.Config(TurretType::MachineGun).projectileRecipe);
        p->Launch(nullptr, {x, 1, 0}, glm::quat(1, 0, 0, 0), 10.0f, nullptr);
        p->DamageGeneratedEvent.Clear();
        p->DamageGeneratedEvent.Add([&](TurretProjectilePoolable*, CollisionDamageReceiver* r, CollisionDamage) { hit.push_back(r); });
        for (int i = 0; i < 20 && !p->insidePool; ++i) {
            w.Step(1);
            if (x == 0.0f) {
                EXPECT_LT(p->transform().position().z, 10.5f) << "through the thin wall";
            }
        }
        EXPECT_TRUE(p->insidePool);
    }
    EXPECT_EQ(hit, std::vector<CollisionDamageReceiver*>{car.receiver});
}

// Every way out: back in the pool, with the effect of that way at the right place, which goes back to
// its own pool once it has played.
TEST_F(TurretProjectiles, EveryWayOutReturnsTheProjectileAndLeavesItsEffect) {
    enum class Way { Surface, Car, Expiry };
    struct Case {
        Way way;
        const char* effect;
        float seconds;
    };
    w.Wall({0, 1, 10}, {4, 4, 0.5f});
    w.MakeCar({-10, 1, 0});
    for (const Case c : {Case{Way::Surface, "BulletSparks", 1.0f}, Case{Way::Car, "BulletImpact", 1.0f},
                         Case{Way::Expiry, "BulletSparks", 6.0f}}) {
        const glm::vec3 direction = c.way == Way::Surface ? glm::vec3(0, 0, 1) : c.way == Way::Car ? glm::vec3(-1, 0, 0) : glm::vec3(0, 1, 0);
        Pool& projectiles = w.ProjectilePool();
        const float launched = Time::time();
        TurretProjectilePoolable* p = Launch(nullptr, {0, 1, 0}, direction);
        EXPECT_EQ(TurretTestWorld::Out(projectiles), 1);
        glm::vec3 last = p->transform().position();
        for (int i = 0; i < static_cast<int>(c.seconds / 0.02f) && !p->insidePool; ++i) {
            last = p->transform().position();
            w.Step(1);
        }
        ASSERT_TRUE(p->insidePool) << static_cast<int>(c.way);
        EXPECT_FALSE(p->gameObject().activeSelf());
        EXPECT_EQ(TurretTestWorld::Out(projectiles), 0);
        ASSERT_EQ(TurretTestWorld::Out(w.EffectPool(c.effect)), 1) << c.effect;
        if (c.way == Way::Expiry) {
            const float lived = Time::time() - launched;
            EXPECT_GT(lived, TurretProjectilePoolable::LIFETIME);
            EXPECT_LT(lived, TurretProjectilePoolable::LIFETIME + 0.05f);
            EXPECT_LT(glm::length(EffectOut(c.effect) - last), 1e-3f) << "where it expired";
        }
        w.Seconds(1.5f);
        EXPECT_EQ(TurretTestWorld::Out(w.EffectPool(c.effect)), 0) << c.effect << " went back once it had played";
    }
    EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
}  // namespace zemba
