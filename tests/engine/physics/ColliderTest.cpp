// Colliders: compound bodies, run-time switching and resizing, convex meshes, materials and layers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Box;
using test::Steps;

// gtest builds a new fixture for each test, so every test starts with its own World. Box and the
// Physics queries take no world argument, while stepping is done on the world explicitly.
class ColliderTest : public ::testing::Test {
protected:
    World world;
    // Casts straight down for at most 100 units, so the y of the hit point is the height of the
    // topmost surface under the start point.
    bool RayDown(glm::vec3 from, RaycastHit& hit) { return Physics::Raycast(from, {0, -1, 0}, hit, 100.0f); }
};

TEST_F(ColliderTest, ChildCollidersJoinTheNearestBodyAndAChildWithItsOwnBodyStaysApart) {
    test::Ground();
    GameObject* car = Box("Car", {0, 3, 0}, {2, 0.5f, 4}, 100.0f);
    GameObject* child = Box("Bumper", {0, 0, 0}, {2, 0.5f, 0.5f});
    child->transform().SetParent(&car->transform(), false);
    // Half the car's length plus half the bumper's is 2 + 0.25 = 2.25, so the bumper sits flush
    // against the front of the car.
    child->transform().SetLocalPosition({0, 0, 2.25f});
    // The mass argument is what sets this box apart from the bumper: it gets a Rigidbody of its
    // own, and its collider must attach to that one although the car is its parent.
    GameObject* loose = Box("Loose", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    loose->transform().SetParent(&car->transform(), false);
    loose->transform().SetLocalPosition({0, 2, 0});
    auto* carBody = car->GetComponent<Rigidbody>();
    EXPECT_EQ(child->GetComponent<BoxCollider>()->attachedRigidbody(), carBody);
    EXPECT_EQ(loose->GetComponent<BoxCollider>()->attachedRigidbody(), loose->GetComponent<Rigidbody>());
    Steps(world, 100);
    // The bumper rode down with the car (it is part of it) and rests on the ground with it.
    EXPECT_NEAR(child->transform().position().y, car->transform().position().y, 1e-3f);
    // The car is 0.5 high, so at rest its centre is 0.25 above the ground.
    EXPECT_NEAR(car->transform().position().y, 0.25f, 0.02f);
}

TEST_F(ColliderTest, SwitchingAColliderOffTakesItOutOfQueriesAtOnceAndBackOnRestoresIt) {
    GameObject* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(RayDown({0, 5, 0}, hit));
    // No frame runs between the switches and the rays, so the queries must see each change at
    // once. The whole object is switched first, then the collider alone.
    box->SetActive(false);
    EXPECT_FALSE(RayDown({0, 5, 0}, hit));
    box->SetActive(true);
    EXPECT_TRUE(RayDown({0, 5, 0}, hit));
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(RayDown({0, 5, 0}, hit));
}

TEST_F(ColliderTest, QueriesSeeAResizeMadeSinceTheLastStep) {
    GameObject* car = Box("Car", {0, 0, 0}, {1, 1, 1}, 5.0f);
    // Without gravity the car stays at the origin through the frame below, which keeps the ray
    // positions and the expected height of 0.5 valid.
    car->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* part = Box("Voxels", {0, 0, 0}, {1, 1, 1});
    part->transform().SetParent(&car->transform(), false);
    // The frame puts the box into the simulation at its old size, so the ray further down can only
    // hit if the later resize reaches the existing shape.
    world.Frame(0.02);
    RaycastHit hit;
    ASSERT_FALSE(RayDown({3, 5, 0}, hit));
    // The voxel box grows through its scale, as the box fitter does between steps.
    part->transform().SetLocalScale({8, 1, 1});
    ASSERT_TRUE(RayDown({3, 5, 0}, hit));
    EXPECT_EQ(hit.collider, part->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    // Size and scale multiply: 0.1 * 8 = 0.8 wide, which ends at 0.4 and no longer reaches x = 3.
    part->GetComponent<BoxCollider>()->SetSize({0.1f, 1, 1});
    EXPECT_FALSE(RayDown({3, 5, 0}, hit) && hit.collider == part->GetComponent<BoxCollider>());
}

TEST_F(ColliderTest, ADestroyedObjectLeavesTheWorldAtTheEndOfTheFrame) {
    GameObject* box = Box("Box", {0, 0, 0}, {1, 1, 1}, 1.0f);
    // Destroy only marks the object; it leaves the simulation when the frame ends, so the checks
    // come after Frame.
    Object::Destroy(box);
    world.Frame(0.02);
    RaycastHit hit;
    EXPECT_FALSE(RayDown({0, 5, 0}, hit));
    EXPECT_EQ(PhysicsWorld::Get().stats().bodies, 0);
    EXPECT_EQ(PhysicsWorld::Get().stats().colliders, 0);
}

TEST_F(ColliderTest, ConvexMeshIsTheHullOfItsVerticesAndAnEmptyMeshIsNoShape) {
    // Empties the log first, so that the count at the end covers this test alone.
    Debug::Clear();
    GameObject* go = GameObject::Create("Pyramid");
    auto* mesh = go->AddComponent<MeshCollider>();
    RaycastHit hit;
    EXPECT_FALSE(RayDown({0, 5, 0}, hit));  // no vertices yet: no shape, no complaint
    // The last point lies inside the pyramid and must make no difference to the hull.
    std::vector<glm::vec3> pyramid{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}, {0, 0.5f, 0}};
    mesh->SetMesh(pyramid);
    ASSERT_TRUE(RayDown({0, 5, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);  // the apex (plus the hull's thin margin)
    // The side face falls from height 2 at the centre to 0 at x = 1, so at x = 0.5 it is at 1.
    ASSERT_TRUE(RayDown({0.5f, 5, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);  // halfway down a face
    mesh->SetMesh(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});  // flat: no volume
    // The old pyramid would still be 1.6 high at this spot, so a miss shows that it was removed
    // and not merely left in place when the new points gave no hull.
    EXPECT_FALSE(RayDown({0.2f, 5, 0.2f}, hit));
    EXPECT_EQ(Debug::Count(LogType::Warning) + Debug::Count(LogType::Error), 0u);
}

// A hull given new vertices is recomputed in place (a voxel group after every hit), alone or as part
// of a body: queries see each new hull, one that loses its volume drops out and comes back.
TEST_F(ColliderTest, ConvexMeshFollowsNewVerticesAndLeavesOutPointsThatAreNotFinite) {
    auto pyramid = [](float height) {
        return std::vector<glm::vec3>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, height, 0}};
    };
    // The car stands at x = 6, well clear of the lone hull at the origin, so neither ray can meet
    // the other object.
    GameObject* car = Box("Car", {6, 0, 0}, {0.2f, 0.2f, 0.2f}, 5.0f);
    car->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* alone = GameObject::Create("Alone");
    GameObject* part = GameObject::Create("Part");
    part->transform().SetParent(&car->transform(), false);
    for (GameObject* go : {alone, part}) {
        SCOPED_TRACE(go->name());
        auto* mesh = go->AddComponent<MeshCollider>();
        const glm::vec3 above = go->transform().position() + glm::vec3(0, 5, 0);
        RaycastHit hit;
        mesh->SetMesh(pyramid(2.0f));
        world.Frame(0.02);
        ASSERT_TRUE(RayDown(above, hit));
        EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);

        // Seven points go in and five are kept. One NaN or infinite coordinate would spoil the
        // hull's bounds, so such points are left out while the rest still form the taller pyramid.
        std::vector<glm::vec3> taller = pyramid(3.0f);
        taller.push_back({NAN, 0, 0});
        taller.push_back({0, INFINITY, 0});
        mesh->SetMesh(taller);
        EXPECT_EQ(mesh->vertices().size(), 5u);
        ASSERT_TRUE(RayDown(above, hit));
        EXPECT_NEAR(hit.point.y, 3.0f, 0.02f);

        // Going back down from 3 to 1 shows that the hull is rebuilt from the new points and not
        // just extended to include them.
        mesh->SetMesh(pyramid(1.0f));
        world.Frame(0.02);
        ASSERT_TRUE(RayDown(above, hit));
        EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);

        mesh->SetMesh(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});  // flat: no volume
        // Only a hit on this mesh counts as a failure, since the part shares its body with the
        // car's own box.
        EXPECT_FALSE(RayDown(above + glm::vec3(0.2f, 0, 0.2f), hit) && hit.collider == mesh);
        mesh->SetMesh(pyramid(2.5f));
        ASSERT_TRUE(RayDown(above, hit));
        EXPECT_EQ(hit.collider, mesh);
        EXPECT_NEAR(hit.point.y, 2.5f, 0.02f);
    }
}

TEST_F(ColliderTest, BouncinessDecidesHowHighABallComesBack) {
    auto peakAfterBounce = [](float bounciness) {
        // Each run steps a World of its own, so the two bounces don't share a ball or a ground.
        World w;
        GameObject* ground = test::Ground();
        PhysicsMaterial m;
        m.bounciness = bounciness;
        ground->GetComponent<BoxCollider>()->SetMaterial(m);
        GameObject* ball = test::Sphere("Ball", {0, 3, 0}, 0.5f, 1.0f);
        // Ball and ground get the same material, so with 0 or 1 on both sides the outcome doesn't
        // hinge on how the two values are combined.
        ball->GetComponent<SphereCollider>()->SetMaterial(m);
        float peak = 0.0f;
        bool bounced = false;
        for (int i = 0; i < 200; ++i) {
            w.Frame(0.02);
            float vy = ball->GetComponent<Rigidbody>()->velocity().y;
            // The peak counts only after the ball first moves upwards; otherwise the drop height
            // of 3 would win. The threshold of 0.1 skips small jitter at rest, and a ball that
            // never rises returns 0.
            if (vy > 0.1f) bounced = true;
            if (bounced) peak = std::max(peak, ball->transform().position().y);
        }
        return peak;
    };
    EXPECT_LT(peakAfterBounce(0.0f), 0.6f);
    EXPECT_GT(peakAfterBounce(1.0f), 2.0f);
}

TEST_F(ColliderTest, LayersThatIgnoreEachOtherPassThrough) {
    Physics::IgnoreLayerCollision(3, 4);
    test::Ground();
    GameObject* shelf = Box("Shelf", {0, 2, 0}, {4, 0.2f, 4}, 0.0f, 4);
    GameObject* ghost = Box("Ghost", {0, 4, 0}, {1, 1, 1}, 1.0f, 3);
    // The solid box is the control: its layer isn't in the ignored pair, so it shows that the
    // shelf does stop things.
    GameObject* solid = Box("Solid", {3, 4, 3}, {1, 1, 1}, 1.0f, 5);
    (void)shelf;
    // Both boxes are moved to start above the shelf, which spans -2 to 2 on x and z, so each would
    // land on it if the layers allowed.
    solid->transform().SetPosition({0.0f, 6.0f, 0.0f});
    ghost->transform().SetPosition({1.0f, 4.0f, 1.0f});
    Steps(world, 150);
    EXPECT_NEAR(ghost->transform().position().y, 0.5f, 0.05f);  // fell through the shelf to the ground
    EXPECT_GT(solid->transform().position().y, 2.0f);           // stopped on the shelf
    // The pair was set as (3, 4) and is read as (4, 3): the order of the layers makes no
    // difference.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
}

TEST_F(ColliderTest, ALayerSetAfterTheColliderJoinedCountsFromTheNextStep) {
    Physics::IgnoreLayerCollision(6, 7);
    GameObject* floor = Box("Floor", {0, -1, 0}, {10, 2, 10}, 0.0f, 6);
    GameObject* box = Box("Box", {0, 1, 0}, {1, 1, 1}, 1.0f);
    (void)floor;
    box->SetLayer(7);  // as the voxel code does: the collider first, the layer after
    Steps(world, 100);
    // The floor's top is at 0, so a box that still collided would rest at 0.5. Ending below -1
    // means it went through.
    EXPECT_LT(box->transform().position().y, -1.0f);
}

TEST_F(ColliderTest, ClosestPointAndBoundsFollowTheTransformAndCentre) {
    GameObject* go = Box("Box", {10, 0, 0}, {2, 2, 2});
    auto* box = go->GetComponent<BoxCollider>();
    // The offset lies along the axis of the turn, so the rotation leaves it alone and the box
    // centre ends at (10, 1, 0).
    box->SetCenter({0, 1, 0});
    go->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    go->transform().SetLocalScale({1, 1, 3});  // 6 long along local z, which now lies along world x
    EXPECT_NEAR(box->ClosestPoint({0, 1, 0}).x, 7.0f, 1e-4f);  // the face nearest the point
    EXPECT_NEAR(box->ClosestPoint({0, 1, 0}).y, 1.0f, 1e-4f);
    // A point inside the box is its own closest point and isn't pushed out to the surface.
    const glm::vec3 inside{10.5f, 1.5f, 0.2f};
    EXPECT_LT(glm::length(box->ClosestPoint(inside) - inside), 1e-5f);
    const Bounds b = box->bounds();
    // The bounds are measured in world space after the turn: 10 - 3 = 7 to 10 + 3 = 13 along x, 0
    // to 2 in height, and the unscaled width of 2 now runs from -1 to 1 along z.
    EXPECT_NEAR(b.min.x, 7.0f, 1e-4f);
    EXPECT_NEAR(b.max.x, 13.0f, 1e-4f);
    EXPECT_NEAR(b.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max.z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace zemba
