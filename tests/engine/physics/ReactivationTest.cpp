// Switching a body or collider off and on again, as the pools do with their pieces: it leaves the
// world at once, keeps its records while off, and comes back exactly as a new one would be, with
// whatever size, place and layer it was given while off.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Steps;

constexpr glm::vec3 START{0.0f, 2.0f, 0.0f};
constexpr glm::vec3 LAUNCH{1.5f, 3.0f, 0.5f};
constexpr glm::vec3 PIECE_SCALE{0.3f};

struct Landings : Component, ICollisionHandler {
    int enters = 0;
    void OnCollisionEnter(const Collision&) override { ++enters; }
};

// A pooled piece: a unit box scaled down on a body of its own.
GameObject* Piece(glm::vec3 position) {
    GameObject* piece = test::Box("Piece", position, {1, 1, 1}, 0.05f);
    piece->transform().SetLocalScale(PIECE_SCALE);
    piece->AddComponent<Landings>();
    return piece;
}

struct Flight {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    int landings = 0;
    RaycastHit hit;  // straight down onto where it came to rest
};

// The piece is launched from START and tumbles onto the ground for 3 s. `fromThePool`: it is a piece
// that flew before elsewhere, shrank away and was switched off, then was restored and put back out.
Flight Fly(bool fromThePool) {
    World world;
    test::Ground();
    GameObject* piece = Piece(fromThePool ? glm::vec3(20.0f, 1.0f, 0.0f) : START);
    auto* rb = piece->GetComponent<Rigidbody>();
    if (fromThePool) {
        rb->SetVelocity({0.0f, 2.0f, -3.0f});
        Steps(world, 120);
        piece->transform().SetLocalScale(PIECE_SCALE * 0.1f);
        Steps(world, 2);
        piece->SetActive(false);
        piece->transform().SetLocalScale(PIECE_SCALE);
        piece->transform().SetPositionAndRotation(START, glm::quat(1, 0, 0, 0));
        rb->Stop();
        piece->GetComponent<Landings>()->enters = 0;
        piece->SetActive(true);
    }
    rb->SetVelocity(LAUNCH);
    rb->AddTorque({0.02f, 0.0f, 0.01f}, ForceMode::Impulse);
    Flight f;
    for (int i = 0; i < 150; ++i) {
        Steps(world, 1);
        f.positions.push_back(piece->transform().position());
        f.rotations.push_back(piece->transform().rotation());
    }
    f.landings = piece->GetComponent<Landings>()->enters;
    const glm::vec3 rest = piece->transform().position();
    EXPECT_TRUE(Physics::Raycast(rest + glm::vec3(0.0f, 3.0f, 0.0f), {0, -1, 0}, f.hit, 10.0f));
    EXPECT_EQ(f.hit.collider, piece->GetComponent<BoxCollider>());
    return f;
}

TEST(Reactivation, APieceBackFromItsPoolFliesLandsAndIsQueriedExactlyAsANewOne) {
    const Flight fresh = Fly(false);
    const Flight reused = Fly(true);
    ASSERT_GT(fresh.landings, 0);
    EXPECT_EQ(reused.landings, fresh.landings);
    ASSERT_EQ(reused.positions.size(), fresh.positions.size());
    for (std::size_t i = 0; i < fresh.positions.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(reused.positions[i], fresh.positions[i]);  // bit for bit
        ASSERT_EQ(reused.rotations[i], fresh.rotations[i]);
    }
    EXPECT_EQ(reused.hit.point, fresh.hit.point);
    EXPECT_EQ(reused.hit.normal, fresh.hit.normal);
    EXPECT_NEAR(fresh.positions.back().y, PIECE_SCALE.y * 0.5f, 0.02f);  // at rest on the ground
}

class ReactivationTest : public ::testing::Test {
protected:
    World world;
    bool RayDown(glm::vec3 from, RaycastHit& hit) { return Physics::Raycast(from, {0, -1, 0}, hit, 100.0f); }
};

TEST_F(ReactivationTest, AnObjectSwitchedOffLeavesAtOnceAndALayerGivenWhileOffCountsWhenItReturns) {
    Physics::IgnoreLayerCollision(0, 6);
    test::Ground();
    GameObject* piece = Piece({0, 0.5f, 0});
    Steps(world, 30);
    RaycastHit hit;
    ASSERT_TRUE(RayDown({0, 5, 0}, hit));
    ASSERT_EQ(hit.collider, piece->GetComponent<BoxCollider>());
    const float resting = piece->transform().position().y;
    piece->SetActive(false);
    EXPECT_FALSE(RayDown({0, 5, 0}, hit) && hit.collider == piece->GetComponent<BoxCollider>());
    EXPECT_EQ(PhysicsWorld::Get().stats().bodies, 0);
    piece->SetLayer(6);  // one the ground ignores
    piece->SetActive(true);
    Steps(world, 30);
    EXPECT_LT(piece->transform().position().y, resting - 1.0f);  // fell through
}

TEST_F(ReactivationTest, ABodyPutAwayAsleepComesBackAwakeAsANewOneWould) {
    GameObject* shelf = test::Box("Shelf", {0, 1, 0}, {4, 0.2f, 4});
    GameObject* piece = Piece({0, 1.3f, 0});
    auto* rb = piece->GetComponent<Rigidbody>();
    Steps(world, 200);
    ASSERT_TRUE(rb->IsSleeping());
    piece->SetActive(false);
    shelf->SetActive(false);
    piece->SetActive(true);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(world, 20);
    EXPECT_LT(piece->transform().position().y, 0.5f);  // nothing holds it up any more
}

TEST_F(ReactivationTest, ABodyOrColliderDestroyedWhileOffReleasesItsRecords) {
    GameObject* piece = Piece({0, 0.5f, 0});
    GameObject* wall = test::Box("Wall", {5, 0, 0}, {1, 1, 1});
    Steps(world, 2);
    piece->SetActive(false);
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(PhysicsWorld::Get().stats().parked, 3);  // the piece's body and box, the wall's box
    Object::Destroy(piece);
    Object::Destroy(wall);
    Steps(world, 1);
    EXPECT_EQ(PhysicsWorld::Get().stats().parked, 0);
}

}  // namespace
}  // namespace zemba
