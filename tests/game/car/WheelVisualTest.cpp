// A wheel's look: drifting only on the ground, marks placed by their world pose wherever the pool is
// parked and handed back to it, the tire of a type from the database, and the loose copy thrown off a
// destroyed car and flown back on respawn.
#include <gtest/gtest.h>

#include <map>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "tests/game/car/CarFeedbackTestWorld.h"

namespace zemba {
namespace {

// Makes a car's wheels slip, or kills and respawns the car, and follows two things a wheel
// handles: its skid mark and its loose copy. A mark is borrowed from the pool when a drift starts,
// moves with the wheel, is let go when the drift ends and returns to the pool only once its points
// have expired. The loose copy waits inactive, leaves the car on destruction and is pulled back on
// respawn before the visible tire returns. The pool is whole again when its queued count equals
// its created count.
class WheelVisualTest : public ::testing::Test {
protected:
    void Kill(const FeedbackCar& f) {
        CollisionDamage hit;
        hit.damage = 1e6f;
        f.car.receiver->TakeDamage(hit);
    }
    CarFeedbackWorld world;
};

TEST_F(WheelVisualTest, AWheelInTheAirNeverDriftsAndLaysNoMarkOnTheGroundItDoes) {
    const FeedbackCar f = world.Spawn(0, 0);
    f.SetSlipping(true);
    // Kinematic, the car hangs at height 4 through the steps instead of falling. The wheels
    // already slip, so ground contact is the one condition missing.
    f.car.rb->SetKinematic(true);
    f.car.root->transform().SetPosition({0.0f, 4.0f, 0.0f});
    world.Step(5);
    for (const WheelVisual* wheel : f.wheels) {
        WheelHit hit;
        EXPECT_FALSE(wheel->IsDrifting(hit)) << wheel->gameObject().name();
        EXPECT_FALSE(wheel->IsLayingMark()) << wheel->gameObject().name();
        EXPECT_FALSE(wheel->smokeFX->isPlaying()) << wheel->gameObject().name();
    }
    EXPECT_EQ(world.SkidPool().QueuedCount(), world.SkidPool().CreatedCount()) << "no mark taken";

    // Placed at rest height before physics takes over again, so the wheels have ground contact
    // within the two steps and no drop comes first.
    f.car.root->transform().SetPosition({0.0f, world.w.tuning.RestHeight(), 0.0f});
    f.car.rb->SetKinematic(false);
    world.Step(2);
    for (const WheelVisual* wheel : f.wheels) {
        WheelHit hit;
        EXPECT_TRUE(wheel->IsDrifting(hit)) << wheel->gameObject().name();
        EXPECT_TRUE(wheel->IsLayingMark()) << wheel->gameObject().name();
        EXPECT_TRUE(wheel->smokeFX->isPlaying()) << wheel->gameObject().name();
    }
}

TEST_F(WheelVisualTest, AMarkLiesFlatUnderTheWheelWhereverThePoolIsParked) {
    // The pool's parking node away from the origin and turned.
    world.pools->transform().SetPositionAndRotation({40.0f, 5.0f, -30.0f},
                                                    Math::AngleAxis(90.0f, Math::WORLD_UP) * Math::AngleAxis(30.0f, Math::WORLD_RIGHT));
    // Away from the origin and from the pool's node, so a mark left at either place fails the
    // position checks.
    const FeedbackCar f = world.Spawn(3, 7);
    world.Step(10);
    f.SetSlipping(0, true);
    world.Step();
    ASSERT_TRUE(f.wheels[0]->IsLayingMark());
    const Transform& mark = f.wheels[0]->activeTrail->transform();
    const glm::vec3 wheel = f.wheels[0]->transform().position();
    EXPECT_NEAR(mark.position().x, wheel.x, 0.02f);
    EXPECT_NEAR(mark.position().z, wheel.z, 0.02f);
    EXPECT_NEAR(mark.position().y, WheelVisual::TRAIL_LIFT, 0.02f) << "on the ground, lifted off it";
    // A dot product above 0.9999 allows a tilt of about 0.8 degrees.
    EXPECT_GT(glm::dot(mark.forward(), -Math::WORLD_UP), 0.9999f) << "flat: facing down";
    // Facing down still leaves the turn about the vertical free; this pins it.
    EXPECT_GT(glm::dot(mark.up(), Math::WORLD_FORWARD), 0.9999f);
    world.Step();
    const TrailRenderer* trail = f.wheels[0]->activeTrail->trail();
    ASSERT_GE(trail->positionCount(), 1);
    // A point laid before the mark was moved to the wheel would stay at the pool's node and draw a
    // streak from there.
    EXPECT_LT(glm::distance(trail->GetPosition(0), mark.position()), 0.02f) << "the first point where the mark lies";
    // The mark remains a child of the pool's turned node while in use, so writing its pose as a
    // local one would fail the checks above.
    EXPECT_TRUE(mark.IsChildOf(world.SkidPool().poolableParent()));
}

TEST_F(WheelVisualTest, AMarkFollowsTheDriftAndGoesBackToItsPoolOnceItHasFaded) {
    const FeedbackCar f = world.Spawn(0, 0);
    world.Step(10);
    f.car.rb->SetVelocity({0.0f, 0.0f, 8.0f});
    f.SetSlipping(0, true);
    world.Step(15);
    ASSERT_TRUE(f.wheels[0]->IsLayingMark());
    // Kept apart from the wheel, which clears activeTrail when the drift ends, so the mark can be
    // watched until it is back in the pool.
    TrailRendererPoolable* mark = f.wheels[0]->activeTrail.Get();
    EXPECT_GT(mark->trail()->positionCount(), 3) << "laid along the way";
    EXPECT_GT(mark->transform().position().z, 0.5f) << "moved with the wheel";

    f.SetSlipping(0, false);
    world.Step();
    EXPECT_FALSE(f.wheels[0]->IsLayingMark()) << "forgotten when the drift ends";
    EXPECT_FALSE(f.wheels[0]->smokeFX->isPlaying());
    EXPECT_FALSE(mark->insidePool) << "still on the ground";
    // The trail's points live for skidTrail.time; the extra half second lets the last one expire
    // and the mark return.
    world.Step(CarFeedbackWorld::Frames(CarFeedbackTuning::Get().skidTrail.time + 0.5f));
    EXPECT_TRUE(mark->insidePool);
    EXPECT_FALSE(mark->trail()->emitting);
    // A parked mark must be empty, or the next wheel to take it would start with the old points.
    EXPECT_EQ(mark->trail()->positionCount(), 0);
    EXPECT_EQ(world.SkidPool().QueuedCount(), world.SkidPool().CreatedCount());
}

TEST_F(WheelVisualTest, AMarkThatWentBackWhileTheWheelStoodStillIsNotLaidAgain) {
    const FeedbackCar f = world.Spawn(0, 0);
    world.Step(10);
    f.SetSlipping(0, true);
    world.Step();
    TrailRendererPoolable* first = f.wheels[0]->activeTrail.Get();
    ASSERT_NE(first, nullptr);
    // Standing still, the mark lays no new point; once its only point has expired it goes back.
    world.Step(CarFeedbackWorld::Frames(CarFeedbackTuning::Get().skidTrail.time + 0.5f));
    EXPECT_TRUE(first->insidePool);
    // The wheel has been slipping all along, so it must have taken a fresh mark; holding on to the
    // old one would move a mark that is queued for others.
    ASSERT_TRUE(f.wheels[0]->IsLayingMark());
    EXPECT_NE(f.wheels[0]->activeTrail.Get(), first) << "the parked mark may be handed to another wheel";
    EXPECT_FALSE(f.wheels[0]->activeTrail->insidePool) << "the wheel lays a mark of its own";
}

TEST_F(WheelVisualTest, InitializePutsTheTiresMeshesAndScaleOnTheWheel) {
    const FeedbackCar f = world.Spawn(0, 0);
    std::map<TireType, WheelTireInfo> database;
    TireShape monster;
    monster.name = "monster";
    monster.width = 0.5f;
    // The only entry, so TireC further down is a miss.
    database[TireType::TireE] = {TireMesh::Build(monster), "Tyre", "VoxelDark", 1.3f};
    WheelVisual& wheel = *f.wheels[1];
    wheel.tireInfoDatabase = [&](TireType type) -> std::optional<WheelTireInfo> {
        auto it = database.find(type);
        return it == database.end() ? std::nullopt : std::optional<WheelTireInfo>(it->second);
    };
    wheel.Initialize(TireType::TireE);
    EXPECT_EQ(wheel.wheelMeshFilter()->sharedMesh(), database[TireType::TireE].meshes.tire);
    EXPECT_EQ(wheel.transform().localScale(), glm::vec3(1.3f));
    // The collider sits on its own transform and needs the same scale, or the wheel would roll on
    // a radius that does not match its look.
    EXPECT_EQ(wheel.wheelCollider->transform().localScale(), glm::vec3(1.3f));
    ASSERT_NE(wheel.clonedWheelRigidbody(), nullptr);
    // Initialize prepares the copy in advance but leaves it inactive until the car is destroyed.
    EXPECT_FALSE(wheel.clonedWheelRigidbody()->gameObject().activeSelf());
    EXPECT_EQ(wheel.clonedWheelRigidbody()->gameObject().layer(), 10);
    const auto* hull = wheel.clonedWheelRigidbody()->GetComponent<MeshCollider>();
    ASSERT_NE(hull, nullptr);
    // The hull takes its points from the new tire's mesh, so the loose wheel collides in the shape
    // of the tire it shows.
    EXPECT_EQ(static_cast<int>(hull->vertices().size()), database[TireType::TireE].meshes.tire->vertexCount());

    // The log's count is cumulative, so the check is for one more than before.
    const std::size_t warnings = Debug::Count(LogType::Warning);
    wheel.Initialize(TireType::TireC);
    EXPECT_EQ(Debug::Count(LogType::Warning), warnings + 1) << "a type the database lacks is said";
    EXPECT_EQ(wheel.wheelMeshFilter()->sharedMesh(), database[TireType::TireE].meshes.tire) << "and keeps the tire";
    EXPECT_EQ(wheel.transform().localScale(), glm::vec3(1.3f));
}

TEST_F(WheelVisualTest, ADestroyedCarThrowsItsWheelsOffAndARespawnFliesThemBack) {
    const FeedbackCar f = world.Spawn(0, 0);
    world.Step(10);
    f.SetSlipping(0, true);
    world.Step();
    // The checks that follow run before any step, so the throw has to happen within the damage
    // call itself.
    Kill(f);
    std::array<glm::vec3, 4> thrownFrom{};
    for (std::size_t i = 0; i < 4; ++i) {
        const WheelVisual& wheel = *f.wheels[i];
        const Rigidbody* loose = wheel.clonedWheelRigidbody();
        ASSERT_NE(loose, nullptr);
        EXPECT_TRUE(wheel.IsThrownOff());
        EXPECT_FALSE(wheel.enabled());
        EXPECT_FALSE(wheel.IsLayingMark()) << "a thrown wheel ends its mark";
        EXPECT_FALSE(wheel.smokeFX->isPlaying());
        EXPECT_TRUE(loose->gameObject().activeSelf());
        EXPECT_EQ(loose->transform().parent(), nullptr) << "off the car";
        EXPECT_FALSE(wheel.meshTransform->gameObject().activeSelf()) << "the visible tire hidden";
        // The copy starts where the hidden tire was, so the swap shows no jump.
        EXPECT_LT(glm::distance(loose->transform().position(), wheel.meshTransform->position()), 1e-4f);
        thrownFrom[i] = loose->transform().position();
    }
    world.Step(10);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GT(glm::distance(f.wheels[i]->clonedWheelRigidbody()->transform().position(), thrownFrom[i]), 0.05f) << "flying";

    f.car.unit->Respawn();
    std::array<glm::vec3, 4> seat{};
    for (std::size_t i = 0; i < 4; ++i) {
        const WheelVisual& wheel = *f.wheels[i];
        EXPECT_TRUE(wheel.enabled());
        EXPECT_EQ(wheel.clonedWheelRigidbody()->transform().parent(), &wheel.transform());
        EXPECT_TRUE(wheel.clonedWheelRigidbody()->isKinematic()) << "pulled back, not falling";
        // The visible tire's local position is the seat. The copy is a child of the wheel again,
        // so its own local position can be compared with it at the end.
        seat[i] = wheel.meshTransform->localPosition();
    }
    world.Step(CarFeedbackWorld::Frames(0.5f));
    EXPECT_TRUE(f.wheels[2]->clonedWheelRigidbody()->gameObject().activeSelf()) << "on its way back";
    // The flight must last more than 0.5 s and be over after 1 s; the extra step leaves room for
    // the frame that finishes it.
    world.Step(CarFeedbackWorld::Frames(0.5f) + 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const WheelVisual& wheel = *f.wheels[i];
        EXPECT_FALSE(wheel.clonedWheelRigidbody()->gameObject().activeSelf());
        EXPECT_TRUE(wheel.meshTransform->gameObject().activeSelf());
        EXPECT_LT(glm::distance(wheel.clonedWheelRigidbody()->transform().localPosition(), seat[i]), 1e-4f);
    }
}

}  // namespace
}  // namespace zemba
