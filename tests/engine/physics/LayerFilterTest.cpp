// The layer matrix at the broadphase: objects on layers that do not collide are never paired, so they
// cost nothing and report nothing; a matrix or layer change that makes them collide is seen at the next
// step even when nothing moves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Steps;

constexpr int LAYER_A = 3;
constexpr int LAYER_B = 4;  // ignores LAYER_A
constexpr int LAYER_C = 5;  // collides with both

struct Reports : Component, ICollisionHandler, ITriggerHandler {
    int count = 0;
    void OnCollisionEnter(const Collision&) override { ++count; }
    void OnCollisionStay(const Collision&) override { ++count; }
    void OnTriggerEnter(Collider&) override { ++count; }
};

// What the second object of an overlapping pair is; the first is always a body.
enum class Other { Body, StaticCollider, Trigger };

struct Case {
    const char* name;
    Other other;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Two overlapping boxes hanging still (no gravity), so nothing but a filter change can pair them.
class LayerFilter : public ::testing::TestWithParam<Case> {
protected:
    World world;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    Reports* heardByA = nullptr;

    void SetUp() override {
        Physics::IgnoreLayerCollision(LAYER_A, LAYER_B);
        a = test::Box("A", {0, 5, 0}, {1, 1, 1}, 1.0f, LAYER_A);
        a->GetComponent<Rigidbody>()->useGravity = false;
        heardByA = a->AddComponent<Reports>();
        const Other other = GetParam().other;
        b = test::Box("B", {0.5f, 5.2f, 0}, {1, 1, 1}, other == Other::Body ? 1.0f : 0.0f, LAYER_B);
        if (other == Other::Body) b->GetComponent<Rigidbody>()->useGravity = false;
        if (other == Other::Trigger) b->GetComponent<BoxCollider>()->SetTrigger(true);
    }
    int Pairs() const { return PhysicsWorld::Get().stats().broadphasePairs; }
    void ExpectMeetAfterNewLayer(GameObject& changed) {
        Steps(world, 5);
        ASSERT_EQ(Pairs(), 0);
        changed.SetLayer(LAYER_C);
        Steps(world, 1);
        EXPECT_EQ(Pairs(), 1);
        EXPECT_GT(heardByA->count, 0);
    }
};

TEST_P(LayerFilter, LayersThatDoNotCollideAreNeverPairedNorReported) {
    Steps(world, 10);
    EXPECT_EQ(Pairs(), 0);
    EXPECT_EQ(heardByA->count, 0);
    // Back and forth across the other, so the broadphase looks again and again.
    for (int i = 0; i < 10; ++i) {
        a->transform().SetPosition({i % 2 ? 3.0f : -0.3f, 5.0f, 0.0f});
        Steps(world, 1);
        EXPECT_EQ(Pairs(), 0);
    }
    EXPECT_EQ(heardByA->count, 0);
}

TEST_P(LayerFilter, AMatrixChangeMakesThemMeetAtTheNextStepWithoutMoving) {
    Steps(world, 5);
    ASSERT_EQ(Pairs(), 0);
    Physics::IgnoreLayerCollision(LAYER_A, LAYER_B, false);
    Steps(world, 1);
    EXPECT_EQ(Pairs(), 1);
    EXPECT_GT(heardByA->count, 0);
    Physics::IgnoreLayerCollision(LAYER_A, LAYER_B, true);
    Steps(world, 1);
    const int heard = heardByA->count;
    Steps(world, 3);
    EXPECT_EQ(heardByA->count, heard);  // a pair still held by the broadphase reports nothing
}

TEST_P(LayerFilter, ANewLayerOnTheBodyMakesThemMeetAtTheNextStepWithoutMoving) { ExpectMeetAfterNewLayer(*a); }

TEST_P(LayerFilter, ANewLayerOnTheOtherMakesThemMeetAtTheNextStepWithoutMoving) { ExpectMeetAfterNewLayer(*b); }

INSTANTIATE_TEST_SUITE_P(Table, LayerFilter,
                         ::testing::Values(Case{"TwoBodies", Other::Body}, Case{"BodyAndStatic", Other::StaticCollider},
                                           Case{"BodyAndTrigger", Other::Trigger}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LayerFilterPairs, ABurstOfPiecesThatIgnoreEachOtherPairsOnlyWithTheGround) {
    World world;
    Physics::IgnoreLayerCollision(LAYER_A, LAYER_A);
    test::Ground();
    // A 10 x 5 sheet of touching cubes on the ground.
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 p{static_cast<float>(i % 10) * 0.2f, 0.1f, static_cast<float>(i / 10) * 0.2f};
        test::Box("Piece", p, glm::vec3(0.2f), 0.05f, LAYER_A);
    }
    Steps(world, 1);
    EXPECT_EQ(PhysicsWorld::Get().stats().broadphasePairs, 50);
    Steps(world, 20);
    EXPECT_EQ(PhysicsWorld::Get().stats().broadphasePairs, 50);
}

}  // namespace
}  // namespace zemba
