// Rigid bodies: integration against the discrete closed form, force modes, drag, kinematic and
// teleported bodies, and mass properties from colliders.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenEngine.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Box;
using test::Steps;

// Each test gets a new fixture object and so a new world. Box and Ground take no world argument,
// so the objects they make must land in the world that is alive at the time, which is this one.
class RigidbodyTest : public ::testing::Test {
protected:
    World world;
};

// With the numbers filled in, the speed is -9.81 and the fall is 9.81·0.0004·1275 = 5.003. The
// continuous formula would give 4.905, and moving before accelerating 4.807, so a tolerance of
// 1e-3 pins the order of the two updates. The mass of 3 appears in neither expected value.
TEST_F(RigidbodyTest, FreeFallFollowsTheSemiImplicitEulerSteps) {
    GameObject* box = Box("Box", {0, 100, 0}, {1, 1, 1}, 3.0f);
    const int n = 50;
    Steps(world, n);
    // v_n = -g·n·dt, y_n = y0 - g·dt²·n(n+1)/2: velocity first, then position, each step.
    const float g = 9.81f, dt = 0.02f;
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().y, -g * dt * n, 1e-3f);
    EXPECT_NEAR(box->transform().position().y, 100.0f - g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
}

struct ForceModeCase {
    ForceMode mode;
    float expectedDeltaV;  // for 10 units on a 2 kg body in one step
};

class ForceModes : public RigidbodyTest, public ::testing::WithParamInterface<ForceModeCase> {};

// The body is at rest with gravity off when the force is added, so its x velocity after one
// further step is the whole change. One AddForce call has to act for one step only.
TEST_P(ForceModes, ChangeVelocityByTheirDefinition) {
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 2.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0.0f;
    world.Frame(0.02);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    world.Frame(0.02);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedDeltaV, 1e-4f);
}

// The four expected values are 0.1, 0.2, 5 and 10. No two are alike, so a mode that wrongly used
// or skipped the mass or the time step would fail its own case.
INSTANTIATE_TEST_SUITE_P(AllModes, ForceModes,
                         ::testing::Values(ForceModeCase{ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceModeCase{ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceModeCase{ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceModeCase{ForceMode::VelocityChange, 10.0f}));

TEST_F(RigidbodyTest, TorqueModesUseTheInertiaOnlyWhenTheyShould) {
    // A 6 kg unit cube: I = m·(1² + 1²)/12 = 1 about every axis.
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 6.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0.0f;
    world.Frame(0.02);
    EXPECT_NEAR(rb->inertiaTensor().y, 1.0f, 1e-4f);
    // An angular acceleration is scaled by the step: 2 · 0.02 = 0.04 rad/s.
    rb->AddTorque({0, 2, 0}, ForceMode::Acceleration);
    world.Frame(0.02);
    EXPECT_NEAR(rb->angularVelocity().y, 2.0f * 0.02f, 1e-5f);
    // The 0.04 rad/s left from the first push would break the 1e-4 tolerance below, so the spin is
    // cleared. The impulse then gives 3 / 1 = 3 rad/s with no time factor.
    rb->SetAngularVelocity({0, 0, 0});
    rb->AddTorque({0, 3, 0}, ForceMode::Impulse);
    world.Frame(0.02);
    EXPECT_NEAR(rb->angularVelocity().y, 3.0f, 1e-4f);
}

// The torque is the offset crossed with the force: (0.5, 0, 0) × (0, 0, 100) = (0, -50, 0). With
// an inertia of 1, one step gives about -1 rad/s. The bound of -0.5 leaves room for angular drag,
// which is not switched off here.
TEST_F(RigidbodyTest, ForceAtAnOffsetPointAlsoSpinsTheBody) {
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 6.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    world.Frame(0.02);
    // A push along +z at the body's right side turns its nose to the left: negative yaw.
    rb->AddForceAtPosition({0, 0, 100}, box->transform().position() + glm::vec3(0.5f, 0, 0), ForceMode::Force);
    world.Frame(0.02);
    EXPECT_NEAR(rb->velocity().z, 100.0f / 6.0f * 0.02f, 1e-4f);
    EXPECT_LT(rb->angularVelocity().y, -0.5f);
}

// The near box is 2 from the source, so it gets 10 · (1 - 2/5) = 6. The falloff must use the
// distance from the given point: measured from the source lowered by 0.25 it would give about
// 5.97, outside the tolerance. The far box, at 6, lies beyond the radius of 5 and must not move at
// all.
TEST_F(RigidbodyTest, ExplosionPushesAwayWithALinearFalloffAndLifts) {
    GameObject* near = Box("Near", {2, 0, 0}, {1, 1, 1}, 1.0f);
    GameObject* far = Box("Far", {6, 0, 0}, {1, 1, 1}, 1.0f);
    for (GameObject* g : {near, far}) g->GetComponent<Rigidbody>()->useGravity = false;
    world.Frame(0.02);
    for (GameObject* g : {near, far})
        g->GetComponent<Rigidbody>()->AddExplosionForce(10.0f, {0, 0, 0}, 5.0f, 0.25f, ForceMode::VelocityChange);
    world.Frame(0.02);
    glm::vec3 v = near->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::length(v), 10.0f * (1.0f - 2.0f / 5.0f), 1e-3f);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.y, 0.0f);  // the upward modifier lowers the source, so the push lifts
    EXPECT_EQ(far->GetComponent<Rigidbody>()->velocity(), glm::vec3(0.0f));
}

// The expected speed is 10 / 1.04 = 9.6154. Multiplying by (1 - drag·dt) would give 9.6, which the
// tolerance rejects.
TEST_F(RigidbodyTest, DragDividesTheVelocityEachStep) {
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 1.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = 2.0f;
    rb->SetVelocity({10, 0, 0});
    world.Frame(0.02);
    EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + 2.0f * 0.02f), 1e-4f);
}

// No frame runs in this test, so the setters must show in the getters at once and not wait for a
// physics step.
TEST_F(RigidbodyTest, StopZeroesBothVelocitiesWhileSetVelocityKeepsTheSpin) {
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 1.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetAngularVelocity({0, 3, 0});
    rb->SetVelocity({0, 0, 0});
    EXPECT_EQ(rb->angularVelocity(), glm::vec3(0, 3, 0));
    rb->Stop();
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(rb->angularVelocity(), glm::vec3(0.0f));
}

TEST_F(RigidbodyTest, KinematicBodyFollowsATweenedTransformAndPushesDynamicBodies) {
    test::Ground();
    GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 10.0f);
    auto* rb = pusher->GetComponent<Rigidbody>();
    rb->SetKinematic(true);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Transform* t = &pusher->transform();
    // The tween writes the transform, not the body, so physics has to pick the motion up from
    // there. It lasts 1 s and the 60 steps cover 1.2 s, which means it has finished before the
    // checks and before the body turns dynamic.
    world.tweens().To<glm::vec3>(t, [t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); },
                                 glm::vec3(3, 0.5f, 0), 1.0f);
    Steps(world, 60);
    EXPECT_NEAR(pusher->transform().position().x, 3.0f, 1e-4f);  // nothing moved it off its track
    EXPECT_GT(crate->transform().position().x, 2.0f);            // but it carried the crate along
    rb->SetKinematic(false);
    Steps(world, 50);
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 0.02f);  // dynamic again: it rests on the ground
}

// The written position must win over the simulated one. The next step starts at x = 50 and adds 1
// · 0.02; had the body kept its own position, x would be about 0.04.
TEST_F(RigidbodyTest, WritingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 1.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({1, 0, 0});
    world.Frame(0.02);
    box->transform().SetPosition({50, 20, 0});
    world.Frame(0.02);
    EXPECT_NEAR(box->transform().position().x, 50.0f + 0.02f, 1e-4f);
    EXPECT_NEAR(box->transform().position().y, 20.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassComesFromTheCollidersPresentAtCreationAndCanBePinned) {
    // Built as a template: the root's creation step runs before its children's, and must already see them.
    glm::vec3 seenAtAwake{-1.0f};
    // Records the centre of mass as Awake sees it. It writes through a pointer to the test's local
    // variable, so that variable has to outlive the instantiation. The starting value of -1 cannot
    // pass for the expected 1.
    struct Reader : Component {
        glm::vec3* out;
        explicit Reader(glm::vec3* o) : out(o) {}
        void Awake() override { *out = GetComponent<Rigidbody>()->centerOfMass(); }
    };
    Prefab prefab{"Dumbbell", [&] {
        GameObject* root = GameObject::Create("Root");
        root->AddComponent<Rigidbody>()->SetMass(2.0f);
        root->AddComponent<Reader>(&seenAtAwake);
        for (float x : {0.0f, 2.0f}) {
            GameObject* c = GameObject::Create("Part", &root->transform());
            c->transform().SetLocalPosition({x, 0, 0});
            c->AddComponent<BoxCollider>();
        }
        return root;
    }};
    GameObject* root = Instantiate(prefab, {0, 10, 0}, glm::quat(1, 0, 0, 0));
    // Equal parts at x = 0 and x = 2 balance at 1. The centre is in the root's local space: the
    // object stands at y = 10, yet the y checked further down is -0.5.
    EXPECT_NEAR(seenAtAwake.x, 1.0f, 1e-5f);
    auto* rb = root->GetComponent<Rigidbody>();
    rb->SetCenterOfMass(rb->centerOfMass() - glm::vec3(0, 0.5f, 0));
    // A third part later does not move a pinned centre.
    GameObject* extra = GameObject::Create("Extra", &root->transform());
    extra->transform().SetLocalPosition({10, 0, 0});
    extra->AddComponent<BoxCollider>();
    world.Frame(0.02);
    EXPECT_NEAR(rb->centerOfMass().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb->centerOfMass().y, -0.5f, 1e-5f);
    // Unpinned, the same three parts put it at x = 4.
    rb->ResetCenterOfMass();
    world.Frame(0.02);
    // The parts are equal boxes, so the centre is their mean: (0 + 2 + 10) / 3 = 4.
    EXPECT_NEAR(rb->centerOfMass().x, 4.0f, 1e-4f);
}

// The log is shared state, so it is cleared first to make the count of 1 belong to this test. The
// checks are EXPECTs, which do not return on failure, so the echo is turned back on either way.
TEST_F(RigidbodyTest, BadMassIsLoggedAndIgnored) {
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 2.0f);
    box->GetComponent<Rigidbody>()->SetMass(-1.0f);
    EXPECT_EQ(box->GetComponent<Rigidbody>()->mass(), 2.0f);
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace zemba
