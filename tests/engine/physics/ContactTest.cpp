// Contact and trigger reports: once per collider pair, the normal toward the receiver, enter / stay /
// exit, who receives them, and what handlers may do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Box;
using test::Steps;

// Runs small scenes step by step and checks which collision and trigger callbacks reach which
// objects. Recorder is attached to the objects of interest and turns callbacks into text lines, a
// stay counter and saved collisions, which the tests read after stepping. The fixture's World is
// built before the test body, so it exists when the first object is created. When a handler is
// added matters: one attached after the touch began misses what came before.
struct Recorder : Component, ICollisionHandler, ITriggerHandler {
    std::vector<std::string> log;
    // Copies, so a test can look at the contact data after the callback has returned.
    std::vector<Collision> enters;
    int stays = 0;
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("enter " + c.collider->name());
        enters.push_back(c);
    }
    // Counted and kept out of the log, because a stay repeats for as long as the pair touches.
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision& c) override { log.push_back("exit " + c.collider->name()); }
    void OnTriggerEnter(Collider& other) override { log.push_back("trigger " + other.name()); }
    void OnTriggerExit(Collider& other) override { log.push_back("untrigger " + other.name()); }
    // Matches whole lines, so "enter Box" does not also count "enter Box2".
    int Count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
};

class ContactTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(ContactTest, LandingReportsOneEnterWithTheNormalPointingAtTheReceiver) {
    GameObject* ground = test::Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    // The box's underside starts at y = 1.5 over ground at 0. Under earth-like gravity that fall
    // takes about 0.55 s, and 80 steps of 0.02 s give 1.6 s, which leaves plenty of resting steps
    // for the stay count.
    GameObject* box = Box("Box", {0, 2, 0}, {1, 1, 1}, 1.0f);
    auto* boxLog = box->AddComponent<Recorder>();
    Steps(world, 80);
    // These are assertions that stop the test, because enters[0] is read below and would be out of
    // range without an enter.
    ASSERT_EQ(boxLog->Count("enter Ground"), 1);
    ASSERT_EQ(groundLog->Count("enter Box"), 1);  // a bodiless collider's own object hears it too
    const Collision& c = boxLog->enters[0];
    EXPECT_EQ(c.thisCollider, box->GetComponent<BoxCollider>());
    // Ground is built with mass 0 and so has no Rigidbody.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount, 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the ground toward the box
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 1.0f);                 // the ground came up at the falling box
    EXPECT_GT(c.impulse.y, 0.0f);
    // The same contact as heard by the ground: the normal is flipped to point down at it.
    EXPECT_LT(groundLog->enters[0].GetContact(0).normal.y, -0.99f);
    EXPECT_GT(boxLog->stays, 10);
    box->transform().SetPosition({0, 5, 0});
    Steps(world, 2);
    EXPECT_EQ(boxLog->Count("exit Ground"), 1);
}

TEST_F(ContactTest, AHandlerAddedToAnObjectAlreadyTouchingHearsItFromTheNextStep) {
    // Nothing listened to the pair when it began touching; pairs nobody hears are passed over.
    GameObject* ground = test::Ground();
    // Centre 0.5 with half height 0.5 puts the underside at y = 0, so the pair touches from the
    // first step.
    GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Steps(world, 10);
    auto* boxLog = box->AddComponent<Recorder>();
    auto* groundLog = ground->AddComponent<Recorder>();
    Steps(world, 3);
    // Two of three steps is enough, which leaves room for the first step after adding the handler
    // to report no stay.
    EXPECT_GE(boxLog->stays, 2);
    EXPECT_GE(groundLog->stays, 2);
    box->transform().SetPosition({0, 5, 0});
    Steps(world, 2);
    EXPECT_EQ(boxLog->Count("exit Ground"), 1);
    EXPECT_EQ(groundLog->Count("exit Box"), 1);
}

TEST_F(ContactTest, EachTouchingColliderPairEntersOnceAndReportsGoToTheBodysObject) {
    test::Ground();
    GameObject* car = GameObject::Create("Car");
    car->transform().SetPosition({0, 1, 0});
    car->AddComponent<Rigidbody>()->SetMass(10.0f);
    auto* carLog = car->AddComponent<Recorder>();
    // The car has a body but no collider of its own; the feet have colliders but no body. Reports
    // for either foot therefore have to travel up to the car, where the Recorder sits.
    for (float x : {-1.0f, 1.0f}) {
        GameObject* foot = Box("Foot", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        foot->transform().SetParent(&car->transform(), false);
        foot->transform().SetLocalPosition({x, 0, 0});
    }
    Steps(world, 80);
    EXPECT_EQ(carLog->Count("enter Ground"), 2);
    ASSERT_EQ(carLog->enters.size(), 2u);
    // Both lines read "enter Ground", so the receiver's own collider is what tells the two feet
    // apart.
    EXPECT_NE(carLog->enters[0].thisCollider, carLog->enters[1].thisCollider);
    EXPECT_EQ(carLog->enters[0].thisRigidbody, car->GetComponent<Rigidbody>());
}

TEST_F(ContactTest, ABodilessTriggerMovedByItsTransformDetectsABody) {
    GameObject* target = Box("Target", {0, 0, 5}, {1, 1, 1}, 1.0f);
    target->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* shot = Box("Shot", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    shot->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* shotLog = shot->AddComponent<Recorder>();
    auto* targetLog = target->AddComponent<Recorder>();
    // The shot advances 0.25 per step. With half sizes 0.1 and 0.5 it overlaps the target while
    // its z is between 4.4 and 5.6, which is i = 18 (4.5) to i = 22 (5.5). It ends at 9.75, well
    // clear, so the exit is seen too.
    for (int i = 0; i < 40; ++i) {
        shot->transform().SetPosition({0, 0, 0.25f * static_cast<float>(i)});
        world.Frame(0.02);
    }
    EXPECT_EQ(shotLog->Count("trigger Target"), 1);
    EXPECT_EQ(targetLog->Count("trigger Shot"), 1);
    EXPECT_EQ(shotLog->Count("untrigger Target"), 1);
    EXPECT_EQ(targetLog->Count("enter Shot"), 0);  // a trigger never makes a collision report
    EXPECT_NEAR(target->transform().position().z, 5.0f, 1e-5f);  // nor pushes
}

TEST_F(ContactTest, TwoBodilessCollidersNeverReport) {
    GameObject* pad = Box("Pad", {0, 0, 0}, {2, 2, 2});
    pad->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* log = pad->AddComponent<Recorder>();
    // Sits wholly inside the pad, so the silence comes from neither object having a body and not
    // from a missed overlap.
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    Steps(world, 5);
    EXPECT_TRUE(log->log.empty());
}

TEST_F(ContactTest, KinematicAgainstStaticDoesNotReport) {
    GameObject* k = Box("Lift", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    k->GetComponent<Rigidbody>()->SetKinematic(true);
    auto* log = k->AddComponent<Recorder>();
    test::Ground();
    Steps(world, 5);
    EXPECT_TRUE(log->log.empty());
}

// Acts on the world from inside the callback. Either pointer may stay null to skip that action,
// and the push is repeated at each new enter.
struct Remover : Component, ICollisionHandler {
    GameObject* victim = nullptr;
    Rigidbody* push = nullptr;
    int enters = 0;
    void OnCollisionEnter(const Collision&) override {
        ++enters;
        if (victim) victim->SetActive(false);
        if (push) push->AddForce({0, 50, 0}, ForceMode::VelocityChange);
    }
};

TEST_F(ContactTest, HandlersMaySwitchCollidersOffAndTheirForcesActNextStep) {
    test::Ground();
    // A and B start at the same height with the same size and mass, so they land together. B can
    // thus be switched off while its own landing is being handled.
    GameObject* a = Box("A", {0, 0.6f, 0}, {1, 1, 1}, 1.0f);
    GameObject* b = Box("B", {3, 0.6f, 0}, {1, 1, 1}, 1.0f);
    auto* r = a->AddComponent<Remover>();
    r->victim = b;
    r->push = a->GetComponent<Rigidbody>();
    auto* bLog = b->AddComponent<Recorder>();
    Steps(world, 30);
    EXPECT_GE(r->enters, 1);
    EXPECT_FALSE(b->activeSelf());
    // Unpushed, A would rest at about y = 0.5.
    EXPECT_GT(a->transform().position().y, 3.0f);  // launched by the handler's velocity change
    (void)bLog;
}

}  // namespace
}  // namespace zemba
