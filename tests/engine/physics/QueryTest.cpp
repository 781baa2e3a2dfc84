// Queries: ray casts, line casts, box sweeps and sphere overlaps with masks, triggers and ignored bodies.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Box;

// Fires rays, lines, box sweeps and sphere overlaps at a small fixed scene and checks what is hit
// and how far away. The scene holds a static wall, a crate with a body and a trigger pad standing
// between the origin and the wall. No test here steps the world, so the queries must see created,
// moved and relayered objects by themselves. The layers, 9 for wall and pad and 8 for the crate,
// are what the mask cases select on.
class QueryTest : public ::testing::Test {
protected:
    QueryTest() {
        wall = Box("Wall", {0, 1, 10}, {10, 2, 1}, 0.0f, 9);   // front face at z = 9.5
        // Fills x 4.5 to 5.5, y 0 to 1 and z -0.5 to 0.5; the distances in the tests below follow
        // from these faces.
        crate = Box("Crate", {5, 0.5f, 0}, {1, 1, 1}, 2.0f, 8);
        crate->GetComponent<Rigidbody>()->useGravity = false;
        // Fills z 4 to 6 on the straight line from the origin to the wall, so a query along +z
        // that admits triggers meets it first.
        pad = Box("Pad", {0, 1, 5}, {2, 2, 2}, 0.0f, 9);
        pad->GetComponent<BoxCollider>()->SetTrigger(true);
    }
    World world;
    GameObject* wall;
    GameObject* crate;
    GameObject* pad;
};

struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    std::uint32_t mask;
    QueryTriggers triggers;
    const char* expected;  // nullptr: no hit
    // Not looked at when expected is null.
    float distance;
};

class Rays : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitTheFirstAdmittedCollider) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    QueryFilter filter;
    filter.layerMask = c.mask;
    filter.triggers = c.triggers;
    bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, filter);
    if (!c.expected) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // A dot product of -1 needs a head-on hit, so a slanted ray added to the table would fail
    // here. The zero direction never arrives, since its case expects no hit.
    EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.direction)), -1.0f, 1e-3f);  // facing the ray
}

constexpr std::uint32_t ALL = Physics::ALL_LAYERS;
// TooShort stops at 9.0, before the wall face at 9.5. MaskedOut admits layer 8 alone, which the
// wall is not on. DirectionIsNormalised drops from y = 5 to the crate's top at y = 1, and the
// distance must be 4 in world units although the direction has length 7. StartsInside begins at
// the crate's centre with nothing beneath it.
INSTANTIATE_TEST_SUITE_P(
    Table, Rays,
    ::testing::Values(RayCase{"WallAhead", {0, 1, 0}, {0, 0, 1}, 100, ALL, QueryTriggers::Ignore, "Wall", 9.5f},
                      RayCase{"TriggerCountsWhenAsked", {0, 1, 0}, {0, 0, 1}, 100, ALL, QueryTriggers::Collide, "Pad", 4.0f},
                      RayCase{"TooShort", {0, 1, 0}, {0, 0, 1}, 9.0f, ALL, QueryTriggers::Ignore, nullptr, 0},
                      RayCase{"MaskedOut", {0, 1, 0}, {0, 0, 1}, 100, 1u << 8, QueryTriggers::Ignore, nullptr, 0},
                      RayCase{"DirectionIsNormalised", {5, 5, 0}, {0, -7, 0}, 100, ALL, QueryTriggers::Ignore, "Crate", 4.0f},
                      RayCase{"ZeroDirection", {0, 1, 0}, {0, 0, 0}, 100, ALL, QueryTriggers::Ignore, nullptr, 0},
                      RayCase{"StartsInside", {5, 0.5f, 0}, {0, -1, 0}, 100, ALL, QueryTriggers::Ignore, nullptr, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(QueryTest, IgnoredBodyIsSeenThrough) {
    // Without the ignored body the ray would stop at the crate's face at z = -0.5, well before
    // this box.
    Box("Behind", {5, 0.5f, 5}, {1, 1, 1});
    QueryFilter filter;
    filter.ignoreBody = crate->GetComponent<Rigidbody>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 0.5f, -5}, {0, 0, 1}, hit, 100.0f, filter));
    EXPECT_EQ(hit.collider->name(), "Behind");
}

TEST_F(QueryTest, LinecastSeesAnythingBetweenItsEnds) {
    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 20}));
    // Ends 0.5 short of the wall. It also crosses the pad, so this shows that triggers are left
    // out by default.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 9}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 20}, hit));
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
}

TEST_F(QueryTest, BoxSweepReportsTheFirstContactAhead) {
    RaycastHit hit;
    // The second argument is half extents: the box reaches 1 ahead of its centre, so it travels
    // 9.5 - 1 = 8.5.
    ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {1, 0.5f, 1}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 20.0f, {}, &hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 8.5f, 0.02f);  // the box's front face reaches z = 9.5
    // After 8.0 the front face is at z = 9, still 0.5 from the wall.
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {1, 0.5f, 1}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 8.0f));
}

TEST_F(QueryTest, BoxSweepIgnoresWhatItOverlapsAtItsStart) {
    Box("Ground", {0, -1, 0}, {100, 2, 100}, 0.0f, 9);
    // Starting sunk into the ground and inside the crate: neither blocks the sweep, the wall does.
    RaycastHit hit;
    // The box spans y -0.3 to 0.7, while the ground's top is at 0.
    ASSERT_TRUE(Physics::BoxCast({5, 0.2f, 0}, {1, 0.5f, 1}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 20.0f, {}, &hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    QueryFilter ownCar;
    ownCar.ignoreBody = crate->GetComponent<Rigidbody>();
    // This sweep starts clear of the crate, at z = -2.7, and would run into it after 2.2. Ignoring
    // the body lets it through, and the wall is out of reach. The next line repeats it unfiltered
    // to prove the crate was in the way.
    EXPECT_FALSE(Physics::BoxCast({5, 0.5f, -3}, {0.3f, 0.3f, 0.3f}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 5.0f, ownCar));
    EXPECT_TRUE(Physics::BoxCast({5, 0.5f, -3}, {0.3f, 0.3f, 0.3f}, {0, 0, 1}, glm::quat(1, 0, 0, 0), 5.0f));
}

TEST_F(QueryTest, OrientedBoxSweepUsesItsOrientation) {
    // A long thin box turned 90° about y is wide across x and reaches the wall earlier along z.
    glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.1f, 0.1f, 3.0f}, {0, 0, 1}, turned, 20.0f, {}, &hit));
    // Turned, the 0.1 half extent faces the wall: 9.5 - 0.1 = 9.4. Unturned, the 3.0 side would
    // lead and the distance would be 6.5.
    EXPECT_NEAR(hit.distance, 9.4f, 0.02f);
}

TEST_F(QueryTest, SphereOverlapFillsTheBufferOnceEachAndNeverPastItsEnd) {
    // Centres run from x = -3 to 3 in steps of 1.5, all within the radius of 4. The crate shares
    // their layer but is about 5.7 away.
    for (int i = 0; i < 5; ++i) Box("Small", {-3.0f + i * 1.5f, 0.5f, -4}, {0.5f, 0.5f, 0.5f}, 0.0f, 8);
    std::array<Collider*, 16> big{};
    int n = Physics::OverlapSphereNonAlloc({0, 0.5f, -4}, 4.0f, big);
    EXPECT_EQ(n, 5);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) EXPECT_NE(big[static_cast<std::size_t>(i)], big[static_cast<std::size_t>(j)]);
    std::array<Collider*, 3> small{};
    // The result is the number written, not the number found: five overlap, three fit.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0.5f, -4}, 4.0f, small), 3);
    QueryFilter onlyWalls;
    onlyWalls.layerMask = 1u << 9;
    // Entries from the first call may still be in the buffer, so the count alone says what is
    // valid.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0.5f, -4}, 4.0f, big, onlyWalls), 0);
}

TEST_F(QueryTest, SphereOverlapSeesTriggersOnlyWhenAsked) {
    std::array<Collider*, 8> out{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 1, 5}, 0.5f, out), 0);
    QueryFilter withTriggers;
    withTriggers.triggers = QueryTriggers::Collide;
    ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 1, 5}, 0.5f, out, withTriggers), 1);
    EXPECT_EQ(out[0]->name(), "Pad");
}

TEST_F(QueryTest, SphereOverlapCountsTouchingAndExcludesNearMisses) {
    std::array<Collider*, 8> out{};
    // The crate's face is at x = 4.5.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({3.0f, 0.5f, 0}, 1.49f, out), 0);
    // The gap is 4.5 - 3 = 1.5, so the two radii fall 0.01 on either side of touching.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({3.0f, 0.5f, 0}, 1.51f, out), 1);
}

// Between steps a query looks only at what moved since the one before it, so these are the cases
// where a change is easy to overlook.
TEST_F(QueryTest, AQueryBetweenStepsSeesAPartMovedTwiceUnderItsBody) {
    // The part's own transform is still stale from the first move when its parent moves again.
    GameObject* holder = GameObject::Create("Holder", &crate->transform());
    GameObject* part = Box("Part", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 8);
    // Keeps the local position of zero, so the part starts at the crate's centre.
    part->transform().SetParent(&holder->transform(), false);
    const glm::vec3 down{0, -1, 0};
    RaycastHit hit;
    // Makes one query before any move, so the later ones have an earlier state to go stale
    // against.
    ASSERT_TRUE(Physics::Raycast({5, 3, 0}, down, hit, 10.0f));
    holder->transform().SetLocalPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({5, 3, 3}, down, hit, 10.0f));
    EXPECT_EQ(hit.collider->name(), "Part");
    holder->transform().SetLocalPosition({0, 0, -3});
    ASSERT_TRUE(Physics::Raycast({5, 3, -3}, down, hit, 10.0f));
    EXPECT_EQ(hit.collider->name(), "Part");
    // The spot the part has just left must be empty; an outdated position would still give a hit
    // here.
    EXPECT_FALSE(Physics::Raycast({5, 3, 3}, down, hit, 10.0f));
}

TEST_F(QueryTest, AQueryBetweenStepsSeesANewLayerOnAnObjectThatDidNotMove) {
    QueryFilter crates;
    crates.layerMask = 1u << 8;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 3, 0}, {0, -1, 0}, hit, 10.0f, crates));
    // The crate stays in place, so a refresh driven by movement alone would keep its old layer and
    // still report a hit.
    crate->SetLayer(3);
    wall->transform().SetPosition({0, 1, 11});  // something else moved meanwhile
    EXPECT_FALSE(Physics::Raycast({5, 3, 0}, {0, -1, 0}, hit, 10.0f, crates));
}

}  // namespace
}  // namespace zemba
