// What is thrown when things break: a destroyed car's skeleton flies free and comes home on respawn;
// a breakable prop shatters from a hard enough impact and damages the car by the impact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/Breakable.h"
#include "game/voxel/CarSkeletonEjector.h"

namespace zemba {
namespace {

// Builds small scenes inside a live `World` and checks what breaks loose from them. The skeleton
// cases send damage through the car's receiver and then respawn the unit, reading the ejector's
// transform and body before and after. Most breakable cases call the prop's `OnCollisionEnter`
// directly with a hand-made `Collision`, and the last one lets a moving car make the contact in
// the simulation. Reactions are checked straight after the call that causes them, and frames run
// only where motion or elapsed time matters. Damage that reaches the car is collected in the
// fixture's `hits`, which the breakable cases then read.
constexpr double DT = 0.02;

// ---- skeleton ----

class Skeleton : public ::testing::Test {
protected:
    World world;
    GameObject* car = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
    VehicleUnit* unit = nullptr;
    CarSkeletonEjector* ejector = nullptr;
    Rigidbody* body = nullptr;
    // The rest pose is deliberately not the identity, so a skeleton that came back to its parent's
    // origin, or upright, would fail the homecoming checks.
    const glm::vec3 localPos{0.0f, 0.6f, 0.1f};
    const glm::quat localRot = Math::AngleAxis(10.0f, Math::WORLD_RIGHT);

    void SetUp() override {
        // The spin's axis and size are drawn from the shared stream: fix it so the case does not
        // depend on which tests drew from it before.
        Random::InitState(11);
        {
            // The inner block ends the batch before the unit is initialised and the first frame
            // runs.
            CreationBatch batch;
            car = GameObject::Create("Car");
            receiver = car->AddComponent<CollisionDamageReceiver>();
            unit = car->AddComponent<VehicleUnit>();
            GameObject* frame = GameObject::Create("Frame", &car->transform());
            GameObject* skeleton = GameObject::Create("Skeleton", &frame->transform());
            skeleton->transform().SetLocalPositionAndRotation(localPos, localRot);
            skeleton->AddComponent<BoxCollider>()->SetSize(glm::vec3(1.2f, 0.4f, 2.0f));
            body = skeleton->AddComponent<Rigidbody>();
            // It starts kinematic, so finding it non-kinematic after `Kill` proves that the
            // ejection changed it.
            body->SetKinematic(true);
            ejector = skeleton->AddComponent<CarSkeletonEjector>();
        }
        // `Kill` deals 200, twice this figure, so a single hit destroys the car.
        unit->Initialize(100.0f);
        // Moving the car off the origin makes world and local positions differ: the skeleton rests
        // at local (0, 0.6, 0.1) but at world (4, 0.6, -1.9). A mix-up of the two on detaching or
        // re-attaching then shows.
        car->transform().SetPosition(glm::vec3(4, 0, -2));
        world.Frame(DT);
    }
    // Goes through the damage receiver instead of calling the ejector, so the tests cover the
    // whole chain from hit to ejection. No frame is run here, so the checks right after it see
    // only what happens within the call.
    void Kill() {
        CollisionDamage hit;
        hit.damage = 200.0f;
        receiver->TakeDamage(hit);
    }
};

TEST_F(Skeleton, IsThrownUpSpinningWhenTheCarIsDestroyed) {
    Transform& t = ejector->transform();
    // Must be read before `Kill`, because the skeleton has no parent afterwards.
    Transform* frame = t.parent();
    const glm::vec3 before = t.position();
    Kill();
    EXPECT_EQ(t.parent(), nullptr);
    EXPECT_LT(glm::length(t.position() - before), 1e-5f);  // set free where it was
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->interpolation, RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(ejector->originalParent(), frame);

    // A single step keeps the expected speed simple: one step of acceleration and no time to build
    // up more.
    world.Frame(Time::FIXED_DELTA_TIME);
    // 500 up for one step, against gravity; spun by at most 1500 for one step (the solver's gyroscopic
    // term moves a little spin between the axes of a body whose inertia is not round, hence the 5%).
    EXPECT_NEAR(body->velocity().y, (500.0f + Physics::gravity().y) * Time::FIXED_DELTA_TIME, 0.05f);
    // Only a range can be checked, since the axis and size of the spin are drawn at random. The
    // lower bound rules out a body that was thrown without turning.
    const float spin = glm::length(body->angularVelocity());
    EXPECT_GT(spin, 0.0f);
    EXPECT_LE(spin, 1500.0f * Time::FIXED_DELTA_TIME * 1.05f);
    // Another 25 frames of 0.02 s give half a second of flight, enough to tell a real launch from
    // a small jolt.
    world.RunFrames(25, DT);
    EXPECT_GT(t.position().y, before.y + 2.0f);
}

TEST_F(Skeleton, ComesHomeOverASecondWhenTheCarRespawns) {
    Transform& t = ejector->transform();
    Transform* frame = t.parent();
    Kill();
    // After 0.6 s of flight the skeleton is well away from its rest pose, which leaves a distance
    // to cover on the way home.
    world.RunFrames(30, DT);
    const glm::vec3 flying = t.position();
    unit->Respawn();
    // Parent and body state are checked before another frame runs, so the respawn itself must
    // re-attach the skeleton. Keeping its world position leaves its local position far from
    // `localPos`, and the return then closes that gap.
    EXPECT_EQ(t.parent(), frame);
    EXPECT_LT(glm::length(t.position() - flying), 1e-4f);  // re-attached where it is
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->interpolation, RigidbodyInterpolation::None);
    // 25 frames are 0.5 s, halfway through the second, so a skeleton that snapped home at once
    // would fail here.
    world.RunFrames(25, DT);
    EXPECT_GT(glm::length(t.localPosition() - localPos), 1e-3f);  // on its way
    // The total is now 55 frames, or 1.1 s, just past the one second the return takes.
    world.RunFrames(30, DT);
    EXPECT_LT(glm::length(t.localPosition() - localPos), 1e-4f);
    EXPECT_LT(Math::Angle(t.localRotation(), localRot), 0.01f);
}

// ---- breakable ----

struct Prop {
    GameObject* object = nullptr;
    Breakable* breakable = nullptr;
    // In the order of creation, which is also the order of the breakable's `dynamicParts`, so one
    // index pairs a part with its copy.
    std::vector<GameObject*> visible;
    ParticleSystem* fx = nullptr;
};

// The batch lives until the function returns, so the components and the breakable's settings are
// in place before it closes. Callers use the crate without running a frame first.
Prop MakeCrate(glm::vec3 at, float minimumImpulse, float maxDamage, bool applyForce = false) {
    Prop p;
    CreationBatch batch;
    p.object = GameObject::Create("Crate");
    p.object->transform().SetPosition(at);
    p.object->AddComponent<BoxCollider>();
    GameObject* parts = GameObject::Create("Parts", &p.object->transform());
    for (int i = 0; i < 2; ++i) {
        GameObject* part = GameObject::Create("Plank " + std::to_string(i), &parts->transform());
        // Plank 0 is centred at y = -0.25 and plank 1 at y = 0.25, so each copy has its own
        // position to be compared with.
        part->transform().SetLocalPosition(glm::vec3(0.0f, -0.25f + 0.5f * static_cast<float>(i), 0.0f));
        part->transform().SetLocalScale(glm::vec3(1.0f, 0.5f, 1.0f));
        part->AddComponent<BoxCollider>();
        part->AddComponent<MeshRenderer>()->sharedMaterial = "VoxelTrim";
        p.visible.push_back(part);
    }
    GameObject* fx = GameObject::Create("Crate FX", &p.object->transform());
    p.fx = fx->AddComponent<ParticleSystem>();
    // With this off, an effect found playing later was started by the break.
    p.fx->playOnAwake = false;
    p.breakable = p.object->AddComponent<Breakable>();
    p.breakable->minimumImpulse = minimumImpulse;
    p.breakable->forceMultiplier = 0.01f;
    p.breakable->maxDamage = maxDamage;
    p.breakable->applyForceToVehicle = applyForce;
    p.breakable->partsParent = &parts->transform();
    p.breakable->explosionFX = p.fx;
    return p;
}

// Puts a car at x = -3, left of crates made at the origin, and records the damage its listeners
// receive.
class Breakables : public ::testing::Test {
protected:
    World world;
    GameObject* car = nullptr;
    Rigidbody* carBody = nullptr;
    BoxCollider* carCollider = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
    std::vector<CollisionDamage> hits;

    void SetUp() override {
        // Without gravity the car does not drop before it reaches a crate, and the pieces move
        // only by what the break gives them.
        Physics::SetGravity(glm::vec3(0.0f));
        car = GameObject::Create("Car");
        car->transform().SetPosition(glm::vec3(-3, 0, 0));
        carCollider = car->AddComponent<BoxCollider>();
        carBody = car->AddComponent<Rigidbody>();
        carBody->SetMass(1000.0f);
        receiver = car->AddComponent<CollisionDamageReceiver>();
        // Listening on the receiver records the damage after armour, not the raw amount the prop
        // sends.
        receiver->CollisionEvent.Add([this](CollisionDamage d) { hits.push_back(d); });
    }
    // What the physics world reports to the prop when the car touches it.
    Collision Contact(float impulse, glm::vec3 point, Collider* other = nullptr) const {
        Collision c;
        c.collider = other ? other : carCollider;
        // Taken from the collider, so the pair stays consistent when a test passes another body's
        // collider.
        c.rigidbody = c.collider->attachedRigidbody();
        c.impulse = glm::vec3(impulse, 0.0f, 0.0f);
        c.contactCount = 1;
        c.contacts[0].point = point;
        return c;
    }
};

// One row of the table: `hits` is the number of damage events expected, and `damage` is read only
// when there is one.
struct ImpactCase {
    const char* name;
    float impulse;
    float minimumImpulse;
    float maxDamage;
    float armor;
    bool breaks;
    int hits;
    float damage;  // what the car's listeners get
};

class Impacts : public Breakables, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(Impacts, BreakAtTheThresholdAndDamageInProportion) {
    const ImpactCase& c = GetParam();
    receiver->Initialize(c.armor);
    Prop crate = MakeCrate(glm::vec3(0, 0, 0), c.minimumImpulse, c.maxDamage);
    // The point lies 0.1 above the crate's centre, so a direction taken from the centre to the
    // contact would tilt and fail the check against (-1, 0, 0).
    const glm::vec3 point(-0.5f, 0.1f, 0.0f);
    crate.breakable->OnCollisionEnter(Contact(c.impulse, point));
    EXPECT_EQ(crate.breakable->IsBroken(), c.breaks);
    EXPECT_EQ(crate.object->activeSelf(), !c.breaks);
    // Must stop the test on a mismatch, because `hits[0]` is read below.
    ASSERT_EQ(static_cast<int>(hits.size()), c.hits);
    if (c.hits == 0) return;
    EXPECT_FLOAT_EQ(hits[0].damage, c.damage);
    EXPECT_EQ(hits[0].point, point);
    EXPECT_LT(glm::length(hits[0].direction - glm::vec3(-1, 0, 0)), 1e-5f);  // from the prop toward the car
    EXPECT_EQ(hits[0].source.Get(), crate.object);
    EXPECT_FALSE(hits[0].showIndicator);
}

// Damage grows in line with impulse and is full at 50000: 25000 gives 40 * 0.5 = 20, and 1000
// gives 40 * 0.02 = 0.8. Above that it stays at the maximum. Armour of 0.25 leaves 40 * 0.75 = 30,
// while applying it twice would leave 22.5. With a maximum of 0 the prop breaks but sends no
// event.
INSTANTIATE_TEST_SUITE_P(Table, Impacts,
                         ::testing::Values(ImpactCase{"PastFullDamageDealsMaxDamage", 100000, 1000, 40, 0, true, 1, 40},
                                           ImpactCase{"HalfOfFullDamageImpulseDealsHalf", 25000, 1000, 40, 0, true, 1, 20},
                                           ImpactCase{"ExactlyTheMinimumBreaks", 1000, 1000, 40, 0, true, 1, 0.8f},
                                           ImpactCase{"JustBelowTheMinimumLeavesItStanding", 999.9f, 1000, 40, 0, false, 0, 0},
                                           ImpactCase{"ArmourTakesItsShareOnce", 100000, 1000, 40, 0.25f, true, 1, 30},
                                           ImpactCase{"NoDamageStillBreaks", 100000, 1000, 0, 0, true, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// The impulse is 10000 times the minimum, so the missing receiver is the only thing that can keep
// the crate whole.
TEST_F(Breakables, IgnoreBodiesWithoutADamageReceiver) {
    Prop crate = MakeCrate(glm::vec3(0, 0, 0), 10, 40);
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<Rigidbody>();
    auto* sphere = ball->AddComponent<SphereCollider>();
    crate.breakable->OnCollisionEnter(Contact(100000, glm::vec3(0.0f), sphere));
    EXPECT_FALSE(crate.breakable->IsBroken());
    EXPECT_TRUE(crate.object->activeSelf());
}

TEST_F(Breakables, ShatterIntoTheirHiddenCopiesOnceAndTheCopiesShrinkAway) {
    Prop crate = MakeCrate(glm::vec3(0, 0, 0), 10, 40);
    // The copies exist before anything breaks, and the reference is kept because the same list is
    // read again after the break and after the copies are gone.
    const auto& copies = crate.breakable->dynamicParts();
    ASSERT_EQ(copies.size(), 2u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_FALSE(copies[i]->gameObject().activeSelf());
        EXPECT_EQ(copies[i]->transform().parent()->gameObject().name(), "CloneHolder");
        EXPECT_EQ(copies[i]->transform().position(), crate.visible[i]->transform().position());
        EXPECT_FALSE(crate.visible[i]->GetComponent<Collider>()->enabled());  // the visible part does not collide
    }
    crate.breakable->OnCollisionEnter(Contact(20000, glm::vec3(-0.5f, 0, 0)));
    crate.breakable->OnCollisionEnter(Contact(20000, glm::vec3(-0.5f, 0.2f, 0)));  // the same step's other contact
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_FALSE(crate.object->activeSelf());
    // The crate itself is now inactive, so the effect and the copies must have left its hierarchy.
    EXPECT_EQ(crate.fx->transform().parent(), nullptr);
    EXPECT_TRUE(crate.fx->isPlaying());
    for (const Ref<Rigidbody>& copy : copies) {
        EXPECT_TRUE(copy->gameObject().activeSelf());
        EXPECT_EQ(copy->transform().parent(), nullptr);
    }
    // The push shows in the velocities only once a physics step has run.
    world.Frame(Time::FIXED_DELTA_TIME);
    for (const Ref<Rigidbody>& copy : copies) {
        // Pushed away from the contact point on the crate's left.
        EXPECT_GT(copy->velocity().x, 0.0f);
        EXPECT_GT(glm::length(copy->angularVelocity()), 0.0f);
    }
    world.RunFrames(240, DT);  // 4.8 s
    for (const Ref<Rigidbody>& copy : copies) ASSERT_TRUE(copy) << "still there before 5 s";
    world.RunFrames(40, DT);  // 5.6 s: shrunk over the half second after 5 s, and gone
    for (const Ref<Rigidbody>& copy : copies) EXPECT_FALSE(copy);
}

TEST_F(Breakables, ACarDrivenIntoOneBreaksItAndThePlayerFeelsIt) {
    car->AddComponent<PlayerVehicleHaptics>();
    // The counts are static, so pulses from earlier tests would otherwise be added to this one.
    Haptics::ResetCounts();
    Prop crate = MakeCrate(glm::vec3(0, 0, 0), 1, 40);
    carBody->SetVelocity(glm::vec3(15.0f, 0.0f, 0.0f));
    // Stops at the first frame that breaks the crate and gives up after 50, so a missed contact
    // fails the assertion below instead of looping forever.
    for (int i = 0; i < 50 && !crate.breakable->IsBroken(); ++i) world.Frame(Time::FIXED_DELTA_TIME);
    ASSERT_TRUE(crate.breakable->IsBroken());
    ASSERT_EQ(hits.size(), 1u);
    // The impulse comes from the solver here, so only the sign of the damage is checked; the exact
    // figures belong to the table above.
    EXPECT_GT(hits[0].damage, 0.0f);
    EXPECT_EQ(hits[0].source.Get(), crate.object);
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 1);
    // The hook can be unset, so it is tested before it is called.
    EXPECT_TRUE(PlayerVehicleHaptics::isBreakableScenery && PlayerVehicleHaptics::isBreakableScenery(*crate.object));
    EXPECT_FALSE(PlayerVehicleHaptics::isBreakableScenery(*car));
}

}  // namespace
}  // namespace zemba
