// Switching bodies and colliders off and on, as pools and the voxel boxes do all game long, takes no
// heap memory once each has been out once: not our records, not Bullet's. Our blocks are counted by
// support/CountingAllocator (so this is a binary of its own), Bullet's by its allocator hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/CountingAllocator.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

enum class Shape { PieceOnItsOwnBody, BodyWithChildBoxes, BodyWithATrigger, BodilessBox, OnePartOfABody };

struct Case {
    const char* name;
    Shape shape;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

GameObject* Child(GameObject& parent, glm::vec3 at, bool trigger = false) {
    GameObject* child = test::Box("Part", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(at);
    child->GetComponent<BoxCollider>()->SetTrigger(trigger);
    return child;
}

class SwitchingAllocation : public ::testing::TestWithParam<Case> {
protected:
    World world;
    GameObject* root = nullptr;
    GameObject* switched = nullptr;  // what goes off and on

    void SetUp() override {
        test::Ground();
        switch (GetParam().shape) {
            case Shape::PieceOnItsOwnBody: root = test::Box("Piece", {0, 1, 0}, {0.2f, 0.2f, 0.2f}, 0.05f); break;
            case Shape::BodyWithChildBoxes:
                root = test::Box("Car", {0, 1, 0}, {1, 0.5f, 2}, 50.0f);
                Child(*root, {0, 0.5f, 1});
                Child(*root, {0, 0.5f, -1});
                break;
            case Shape::BodyWithATrigger:
                root = test::Box("Car", {0, 1, 0}, {1, 0.5f, 2}, 50.0f);
                Child(*root, {0, 1, 0}, true);
                break;
            case Shape::BodilessBox: root = test::Box("Crate", {3, 0.5f, 0}, {1, 1, 1}); break;
            case Shape::OnePartOfABody:
                root = test::Box("Car", {0, 1, 0}, {1, 0.5f, 2}, 50.0f);
                switched = Child(*root, {0, 0.5f, 1});
                Child(*root, {0, 0.5f, -1});
                break;
        }
        if (!switched) switched = root;
    }
    // Out for a step, then back at a new place, thrown, for a few steps.
    void Cycle(int round) {
        switched->SetActive(false);
        test::Steps(world, 1);
        if (switched == root) root->transform().SetPosition({static_cast<float>(round % 3), 1.0f, 0.0f});
        switched->SetActive(true);
        if (auto* rb = root->GetComponent<Rigidbody>()) rb->SetVelocity({0.0f, 2.0f, 1.0f});
        test::Steps(world, 5);
    }
};

TEST_P(SwitchingAllocation, TakesNoHeapBlockOnceEachHasBeenOutOnce) {
    for (int i = 0; i < 3; ++i) Cycle(i);
    const std::uint64_t bulletBefore = PhysicsWorld::BulletAllocationCount();
    const std::uint64_t ours = CountingAllocator::During([&] {
        for (int i = 0; i < 20; ++i) Cycle(i);
    });
    EXPECT_EQ(ours, 0u);
#if !defined(__SANITIZE_ADDRESS__)  // where every Bullet block is a heap block of its own
    EXPECT_EQ(PhysicsWorld::BulletAllocationCount() - bulletBefore, 0u);
#else
    (void)bulletBefore;
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchingAllocation,
                         ::testing::Values(Case{"PieceOnItsOwnBody", Shape::PieceOnItsOwnBody},
                                           Case{"BodyWithChildBoxes", Shape::BodyWithChildBoxes},
                                           Case{"BodyWithATrigger", Shape::BodyWithATrigger},
                                           Case{"BodilessBox", Shape::BodilessBox},
                                           Case{"OnePartOfABody", Shape::OnePartOfABody}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zemba
