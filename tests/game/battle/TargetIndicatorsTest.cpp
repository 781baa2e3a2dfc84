// The target indicators: each opponent's edge arrow, at the screen's edge pointing toward its car while
// the car is near the edge, off the screen or behind the camera, faded out over the middle of the
// screen, kept from the opponent's start of play until its car is destroyed or gone; the ground
// markers under the player's turret's target and under the player's car while a foe aims at it; and
// arrows that fit a phone held upright and a landscape window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/EnemyVehicleTracker.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/battle/TargetIndicators.h"
#include "game/battle/TargetTrackerManager.h"
#include "game/turret/TurretController.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

using test::LightCar;
using test::MakeLightCar;

// Frame length in seconds. The fade tests rely on it: 30 frames make 0.6 s, by which time an arrow
// must have faded fully in or out.
constexpr double DT = 0.02;
constexpr int GROUND_LAYER = 9;
// Height of the ground's upper face. The box is 1 unit tall and centred at GROUND_TOP - 0.5 =
// -0.2, so its top lies at -0.2 + 0.5 = 0.3. Markers are expected relative to this, not to y = 0.
constexpr float GROUND_TOP = 0.3f;  // the ground box covers x and z from -50 to 50
// The two screens swap width and height, which matters because the arrows' margin is 5 % of the
// width on both axes: 36 pixels here, 64 in landscape.
constexpr glm::ivec2 UPRIGHT{720, 1280};
constexpr glm::ivec2 LANDSCAPE{1280, 720};

// An arena's indicators over a block of ground, seen by the battle tests' camera (12 units behind and
// 9 above the origin, looking at it); the level is not started.
struct IndicatorWorld {
    // Needs `world` to exist already, which holds because members are built before this body runs.
    // The batch stays open until the constructor returns, so the pool recipes, the layer and the
    // box size are all assigned while it is still open.
    explicit IndicatorWorld(glm::ivec2 screen = UPRIGHT) {
        camera = test::MakeCamera(screen.x, screen.y);
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&TargetArrowRecipe()};
        canvas = BuildHudCanvas();
        foes = BuildFoeCounterDisplayer(canvas->transform());
        arrows = BuildTargetTrackerManager(canvas->transform());
        // A layer mask, not a layer index: 1 << 9 = 512 has just bit 9 set. The ground object has
        // to be on the same layer, or the markers would find no ground under the cars.
        markers = BuildTargetIndicatorManager(1u << GROUND_LAYER);
        GameObject* ground = GameObject::Create("Ground");
        ground->SetLayer(GROUND_LAYER);
        ground->transform().SetPosition({0.0f, GROUND_TOP - 0.5f, 0.0f});
        ground->AddComponent<BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
    }

    void Step(int frames = 1) { world.RunFrames(frames, DT); }

    // A car with a turret below its root, as the car templates have; the turret has no model, so it
    // aims at whatever the test gives it.
    struct TurretCar {
        LightCar car;
        TurretController* turret = nullptr;
        Transform& node() const { return car.root->transform(); }
    };
    // Static because it needs no member of this struct, but a World must already be alive for the
    // objects to be created in. The turret is parented to the car's root, so it shares the root's
    // fate when the car is wrecked or hidden.
    static TurretCar Car(const std::string& name, glm::vec3 at, bool player = false) {
        TurretCar c{MakeLightCar(name, at, player)};
        c.turret = GameObject::Create("Turret", &c.car.root->transform())->AddComponent<TurretController>();
        return c;
    }

    // Matches by the transform's address, so cars that share a name stay distinct. The result
    // points into the manager's list: use it before tracking starts or stops for any car, and copy
    // the `indicator` reference if the arrow must be followed beyond that.
    const TargetTrackerManager::TargetIndicatorPair* PairOf(const Transform& target) const {
        for (const auto& pair : arrows->trackedPairs())
            if (pair.target.Get() == &target) return &pair;
        return nullptr;
    }
    // Looks at the pooled objects themselves rather than at trackedPairs(), so an arrow that was
    // dropped from the list but never returned to the pool still shows up here. The arrow recipe
    // is the one recipe given to the pools.
    std::vector<StandardPoolable*> ArrowsOut() const {
        std::vector<StandardPoolable*> out;
        for (StandardPoolable* p : GameObject::FindObjectsOfType<StandardPoolable>(true))
            if (!p->insidePool) out.push_back(p);
        return out;
    }
    static float Alpha(const TargetTrackerManager::TargetIndicatorPair& pair) {
        return pair.indicatorVisibility->group()->alpha();
    }
    // Mind the names: `playerIndicator` lies under the car the player's turret aims at, while
    // `enemyIndicator` lies under the player's own car when a foe aims at it.
    Transform& PlayerMarker() const { return *markers->playerIndicator; }
    Transform& ThreatMarker() const { return *markers->enemyIndicator; }

    // Declared first so that it is built before the constructor body creates objects. Tests
    // likewise declare their IndicatorWorld ahead of their cars.
    World world;
    Camera* camera = nullptr;
    GameManager* game = nullptr;
    PoolingManager* pools = nullptr;
    GameObject* canvas = nullptr;
    FoeCounterDisplayer* foes = nullptr;
    TargetTrackerManager* arrows = nullptr;
    TargetIndicatorManager* markers = nullptr;
};

// The arrow's up axis on screen for a counter-clockwise angle.
glm::vec2 UpOf(float degrees) {
    // This is the up vector (0, 1) rotated counter-clockwise: 0 degrees gives (0, 1), and 90
    // degrees gives (-1, 0), an arrow pointing left.
    const float a = glm::radians(degrees);
    return {-std::sin(a), std::cos(a)};
}

// ---- edge arrows ----------------------------------------------------------------------------------

// Where the arrow of a car should be, per axis.
enum class At { Projected, Low, High, Middle, LowHalf, HighHalf, Anywhere };

// One row of the arrow table. The position is a function because several cases are defined in
// screen terms and can be turned into a world point only once the camera for that screen size
// exists. The lambdas capture nothing, so they convert to plain function pointers.
struct ArrowCase {
    const char* name;
    glm::vec3 (*where)(const Camera& cam, float w, float h);  // the car's world position
    bool shown;
    At x, y;
};

// The "just inside" rows sit between the margin and the point where the arrow fades out. At width
// 720 the margin is 36, so x = 0.94 * 720 = 676.8 is still below 684 and is not clamped. The
// bottom row uses 0.06 of the width, not the height: in landscape 0.06 * 720 = 43.2 would fall
// below the margin of 64, while 0.06 * 1280 = 76.8 stays above it.
const ArrowCase ARROW_CASES[] = {
    {"straight ahead", [](const Camera& c, float w, float h) { return c.ScreenToWorldPoint(w / 2, h / 2, 15); }, false,
     At::Projected, At::Projected},
    {"on screen off the centre", [](const Camera& c, float w, float h) { return c.ScreenToWorldPoint(0.62f * w, 0.4f * h, 15); },
     false, At::Projected, At::Projected},
    {"just inside the right edge",
     [](const Camera& c, float w, float h) { return c.ScreenToWorldPoint(0.94f * w, 0.5f * h, 15); }, true, At::Projected,
     At::Projected},
    {"just inside the bottom edge", [](const Camera& c, float w, float) { return c.ScreenToWorldPoint(0.3f * w, 0.06f * w, 15); },
     true, At::Projected, At::Projected},
    {"off to the right", [](const Camera&, float, float) { return glm::vec3(40, 0, 0); }, true, At::High, At::Anywhere},
    {"off to the left", [](const Camera&, float, float) { return glm::vec3(-40, 0, 0); }, true, At::Low, At::Anywhere},
    {"far ahead over the top", [](const Camera&, float, float) { return glm::vec3(3, 0, 150); }, true, At::Anywhere, At::High},
    {"behind, to the right", [](const Camera&, float, float) { return glm::vec3(6, 0, -30); }, true, At::HighHalf, At::Low},
    {"behind, to the left", [](const Camera&, float, float) { return glm::vec3(-6, 0, -30); }, true, At::LowHalf, At::Low},
    {"right behind the camera",
     [](const Camera& c, float, float) { return c.transform().position() - 10.0f * c.transform().forward(); }, true, At::Middle,
     At::Low},
    {"behind, its raw projection on the screen",
     [](const Camera& c, float, float) {
         // Ten units behind and 1.5 to the right. Dividing by the negative depth gives 1.5 / -10 =
         // -0.15, a point left of the centre though the car is on the right. The row therefore
         // demands the right edge and a visible arrow, which a plain on-screen test of the
         // projection would miss.
         return c.transform().position() - 10.0f * c.transform().forward() + 1.5f * c.transform().right();
     },
     true, At::High, At::Anywhere},
};

// Checks one axis at a time, in pixels. `projected` matters only for At::Projected; the other
// places are derived from the screen size and the margin.
void ExpectAt(At at, float value, float projected, float size, float margin, const char* axis) {
    constexpr float PX = 0.5f;
    switch (at) {
        case At::Projected: EXPECT_NEAR(value, projected, PX) << axis << " where the car is on screen"; break;
        case At::Low: EXPECT_NEAR(value, margin, PX) << axis << " at the low edge"; break;
        case At::High: EXPECT_NEAR(value, size - margin, PX) << axis << " at the high edge"; break;
        case At::Middle: EXPECT_NEAR(value, size / 2, PX) << axis << " in the middle"; break;
        case At::LowHalf: EXPECT_LT(value, size / 2) << axis << " in the low half"; break;
        case At::HighHalf: EXPECT_GT(value, size / 2) << axis << " in the high half"; break;
        case At::Anywhere: break;
    }
    // Applies to every placement, including Anywhere, so no row can leave the margin unnoticed.
    // For x on the upright screen the accepted range is 35.5 to 684.5.
    EXPECT_GE(value, margin - PX) << axis << " inside the margin";
    EXPECT_LE(value, size - margin + PX) << axis << " inside the margin";
}

TEST(EdgeArrow, SitsAtTheEdgeTowardItsCarOrFadesOutOverTheMiddle) {
    for (const glm::ivec2 screen : {UPRIGHT, LANDSCAPE}) {
        for (const ArrowCase& c : ARROW_CASES) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << screen.x << " x " << screen.y);
            // A fresh world for each row and screen, so no arrow or fade state carries over from
            // the previous one.
            IndicatorWorld w(screen);
            const float width = static_cast<float>(screen.x), height = static_cast<float>(screen.y);
            LightCar foe = MakeLightCar("Foe", c.where(*w.camera, width, height), false);
            // Tracking is started directly, without an EnemyVehicleTracker, so the placement is
            // tested apart from the car's life cycle. The one frame that follows lets the manager
            // place and turn the arrow.
            w.arrows->StartTrackingTarget(&foe.root->transform());
            w.Step();
            const auto* pair = w.PairOf(foe.root->transform());
            ASSERT_TRUE(pair);
            const glm::vec3 arrow = pair->indicator->transform().position();
            const glm::vec3 projected = w.camera->WorldToScreenPoint(foe.root->transform().position());
            const float margin = 0.05f * width;
            // The fade's goal is compared, not the alpha, since a single frame of 0.02 s is too
            // short to rely on the fade being finished.
            EXPECT_EQ(pair->indicatorVisibility->target(), c.shown ? 1.0f : 0.0f) << "faded in or out";
            ExpectAt(c.x, arrow.x, projected.x, width, margin, "x");
            ExpectAt(c.y, arrow.y, projected.y, height, margin, "y");
            // The arrow points the way the car lies off the camera's line of sight, in front or behind.
            const glm::vec3 view(w.camera->worldToCameraMatrix() * glm::vec4(foe.root->transform().position(), 1.0f));
            const glm::vec2 up = UpOf(pair->indicator->localAngle());
            // With the car on the line of sight there is no sideways direction to compare. Ahead
            // of the camera any angle is accepted, as the arrow is faded out there; behind it the
            // arrow must fall back to pointing down.
            if (std::fabs(view.x) < 1e-3f && std::fabs(view.y) < 1e-3f) {
                if (view.z < 0) {
                    EXPECT_LT(glm::distance(up, glm::vec2(0, -1)), 1e-3f) << "straight behind points down";
                }
                continue;
            }
            // An axis with almost no offset is skipped, because the sign of a rounding error would
            // decide the result. The same holds for y below.
            if (std::fabs(view.x) > 1e-3f) {
                EXPECT_EQ(up.x > 0, view.x > 0) << "pointing " << up.x << ", " << up.y;
            }
            if (std::fabs(view.y) > 1e-3f) {
                EXPECT_EQ(up.y > 0, view.y > 0) << "pointing " << up.x << ", " << up.y;
            }
            // Limited to cars in front, since behind the camera the projection is mirrored and
            // would point the opposite way. A dot product of 0.9999 allows a deviation of about
            // 0.8 degrees.
            if (view.z > 0) {
                const glm::vec2 fromCentre = glm::vec2(projected) - glm::vec2(width / 2, height / 2);
                EXPECT_GT(glm::dot(up, glm::normalize(fromCentre)), 0.9999f) << "from the centre toward the car";
            }
        }
    }
}

TEST(EdgeArrow, FadesInOffTheScreenAndOutOverTheMiddle) {
    IndicatorWorld w;
    LightCar foe = MakeLightCar("Foe", {40, 0, 0}, false);
    w.arrows->StartTrackingTarget(&foe.root->transform());
    const auto* pair = w.PairOf(foe.root->transform());
    ASSERT_TRUE(pair);
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 0.0f) << "a new arrow fades in from nothing";
    // Thirty frames are 0.6 s. The exact comparison with 1 also requires the fade to end on its
    // goal instead of merely approaching it.
    w.Step(30);
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 1.0f);
    // The same car moves to the middle of the view. The tracked list does not change, so `pair`
    // remains usable.
    foe.root->transform().SetPosition({0, 0, 2});
    w.Step(30);
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 0.0f);
    EXPECT_TRUE(pair->indicator->gameObject().activeInHierarchy()) << "faded out, not taken away";
}

// Every arrow lies inside the screen at every edge and corner, on phones and windows of any size, and
// no arrow takes a pointer.
TEST(EdgeArrow, FitsUprightAndLandscapeScreensAndTakesNoPointers) {
    for (const glm::ivec2 screen : {glm::ivec2(1080, 2340), UPRIGHT, LANDSCAPE, glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        IndicatorWorld w(screen);
        std::vector<LightCar> foes;
        for (int i = 0; i < 8; ++i) {
            const float a = glm::radians(45.0f * static_cast<float>(i));
            // Eight directions 45 degrees apart, 200 units out, so that arrows are pushed to
            // different sides and corners.
            foes.push_back(MakeLightCar("Foe", glm::vec3(std::cos(a), 0, std::sin(a)) * 200.0f, false));
            // The manager is given the address of the root object's transform, not of the
            // LightCar, so the vector may reallocate as it grows without disturbing the tracking.
            w.arrows->StartTrackingTarget(&foes.back().root->transform());
        }
        w.Step();
        // Lays the canvases out now, so the corners read below belong to the arrows' current
        // positions.
        Canvas::ForceUpdateCanvases();
        ASSERT_EQ(w.arrows->trackedPairs().size(), 8u);
        for (const auto& pair : w.arrows->trackedPairs()) {
            std::vector<Graphic*> graphics;
            pair.indicator->gameObject().GetComponentsInChildren(graphics, true);
            // Without this an arrow that had no graphics would pass the loop below unchecked.
            ASSERT_FALSE(graphics.empty());
            for (const Graphic* g : graphics) {
                EXPECT_FALSE(g->raycastTarget());
                std::array<glm::vec2, 4> corners{};
                ASSERT_TRUE(RectTransform::Require(g->gameObject()).GetScreenCorners(corners));
                // Tests the drawn corners against the full screen, not the arrow's centre against
                // the margin: a centre inside the margin could still leave part of a large arrow
                // cut off.
                for (const glm::vec2 corner : corners) {
                    EXPECT_GE(corner.x, 0.0f);
                    EXPECT_GE(corner.y, 0.0f);
                    EXPECT_LE(corner.x, static_cast<float>(screen.x));
                    EXPECT_LE(corner.y, static_cast<float>(screen.y));
                }
            }
        }
    }
}

// ---- tracking from start of play to destruction -----------------------------------------------------

TEST(EnemyVehicleTracker, GivesItsCarAnArrowAndAFoeCountFromItsStartUntilItIsDestroyed) {
    IndicatorWorld w;
    LightCar foe = MakeLightCar("Foe", {40, 0, 0}, false);
    EnemyVehicleTracker* tracker = AddEnemyVehicleTracker(*foe.root);
    // Adding a tracker twice must hand back the first one; a second would ask for another arrow
    // and could count the car twice.
    EXPECT_EQ(AddEnemyVehicleTracker(*foe.root), tracker) << "one tracker a car";
    EXPECT_TRUE(w.arrows->trackedPairs().empty()) << "nothing before its start of play";
    w.Step();
    ASSERT_NE(w.PairOf(foe.root->transform()), nullptr);
    EXPECT_EQ(w.foes->counterLabel->text(), "1/1");
    ASSERT_EQ(w.ArrowsOut().size(), 1u);
    // The pointer is kept across the wreck on purpose: the arrow is parked in the pool, not
    // destroyed, so its state can still be read afterwards.
    StandardPoolable* arrow = w.ArrowsOut()[0];
    EXPECT_EQ(arrow->transform().parent(), &w.arrows->parentCanvas->transform()) << "on the HUD";

    foe.Wreck();
    // Checked with no frame in between, so the arrow and the count must be updated during Wreck()
    // itself. The total stays at 1 while the living count drops, giving "0/1".
    EXPECT_TRUE(w.arrows->trackedPairs().empty());
    EXPECT_TRUE(arrow->insidePool) << "the arrow is taken away, not left faded out";
    EXPECT_FALSE(arrow->gameObject().activeSelf());
    EXPECT_EQ(w.foes->counterLabel->text(), "0/1");
    // Further frames make sure that nothing starts tracking the wreck again.
    w.Step(5);
    EXPECT_TRUE(w.arrows->trackedPairs().empty());
}

TEST(TargetTracker, ArrowsOfCarsThatVanishWithoutADestroyedEventGoTheNextFrameAndTheOthersStay) {
    IndicatorWorld w;
    std::vector<LightCar> foes;
    // These cars get no EnemyVehicleTracker, so nothing tells the manager to stop; it has to
    // notice by itself that a target is gone.
    for (float x : {-40.0f, 40.0f, 0.0f}) {
        foes.push_back(MakeLightCar("Foe", {x, 0, 150}, false));
        w.arrows->StartTrackingTarget(&foes.back().root->transform());
    }
    w.Step();
    ASSERT_EQ(w.ArrowsOut().size(), 3u);
    // Copies the arrow's reference, because the pair it sits in may move or disappear when the
    // other entries are removed.
    const Ref<RectTransform> kept = w.PairOf(foes[2].root->transform())->indicator;
    // The first two tracked cars go together, so a sweep that skipped the entry following a
    // removed one would leave an arrow behind.
    Object::Destroy(foes[0].root);
    Object::Destroy(foes[1].root);
    // Destruction takes effect at the end of this frame, so the manager can see the missing
    // targets only in the next one.
    w.Step();  // gone at the end of this frame
    w.Step();
    ASSERT_EQ(w.arrows->trackedPairs().size(), 1u);
    EXPECT_EQ(w.arrows->trackedPairs()[0].indicator, kept);
    EXPECT_EQ(w.ArrowsOut().size(), 1u) << "the other two went back to the pool";
}

TEST(TargetTracker, OneCarHasOneArrowAndAReusedArrowStartsFadedOut) {
    IndicatorWorld w;
    LightCar first = MakeLightCar("Foe", {40, 0, 0}, false);
    w.arrows->StartTrackingTarget(&first.root->transform());
    // A repeated request for the same car must be ignored, not take a second arrow from the pool.
    w.arrows->StartTrackingTarget(&first.root->transform());
    EXPECT_EQ(w.arrows->trackedPairs().size(), 1u);
    w.Step(30);
    const Ref<RectTransform> arrow = w.PairOf(first.root->transform())->indicator;
    ASSERT_EQ(IndicatorWorld::Alpha(*w.PairOf(first.root->transform())), 1.0f);
    w.arrows->StopTrackingTarget(&first.root->transform());

    // The pool hands the same arrow out again, for a car in the middle of the screen: it must not
    // flash up at the faded-in look of its last car.
    const Pool& pool = *w.pools->GetPool(TargetArrowRecipe());
    // Counted after the arrow went back, so it is included. With 5 queued, the loop takes 4 for
    // the fillers and the next request gets the returned one.
    const std::size_t queued = pool.QueuedCount();
    std::vector<LightCar> fillers;
    // Written as i + 1 < queued, since queued - 1 would wrap around to a huge number for an empty
    // queue.
    for (std::size_t i = 0; i + 1 < queued; ++i) {  // the arrow parked last comes out last
        fillers.push_back(MakeLightCar("Filler", {0, 0, 3}, false));
        w.arrows->StartTrackingTarget(&fillers.back().root->transform());
    }
    LightCar second = MakeLightCar("Foe", {0, 0, 2}, false);
    w.arrows->StartTrackingTarget(&second.root->transform());
    const auto* pair = w.PairOf(second.root->transform());
    ASSERT_TRUE(pair);
    // The checks below prove something only if this really is the arrow that was fully visible a
    // moment ago.
    ASSERT_EQ(pair->indicator, arrow) << "the arrow came back from the pool";
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 0.0f);
    w.Step();
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 0.0f);
}

// ---- ground markers -----------------------------------------------------------------------------------

class GroundMarkers : public ::testing::Test {
protected:
    // The markers receive the cars before the level starts, so the tests of this fixture begin
    // with an active level, two living foes and no turret aiming at anything.
    void SetUp() override {
        player = IndicatorWorld::Car("Player", {0, 0.5f, 0}, true);
        for (float x : {-6.0f, 6.0f}) enemies.push_back(IndicatorWorld::Car("Foe", {x, 0.5f, 8}));
        for (const auto& e : enemies) enemyUnits.emplace_back(e.car.unit);
        w.markers->Initialize(player.car.unit, enemyUnits);
        w.game->StartGame();
    }
    // Where a marker under `car` lies: on the ground straight under it, a little raised.
    static glm::vec3 OnGroundUnder(const IndicatorWorld::TurretCar& car) {
        // Takes x and z from the car but the height from the ground, so the car's own y of 0.5
        // plays no part. It reads the position at the time of the call, after any move the test
        // has made.
        const glm::vec3 p = car.node().position();
        return {p.x, GROUND_TOP + TargetIndicatorManager::MARKER_LIFT, p.z};
    }
    // Within this fixture's tests this name hides the free ExpectAt used for the arrows.
    static void ExpectAt(const Transform& marker, glm::vec3 at) {
        EXPECT_TRUE(marker.gameObject().activeInHierarchy());
        EXPECT_LT(glm::distance(marker.position(), at), 1e-4f)
            << marker.position().x << ", " << marker.position().y << ", " << marker.position().z;
    }

    // Has to stay the first member: its World must exist before SetUp creates the cars and must
    // outlive the handles to them.
    IndicatorWorld w;
    IndicatorWorld::TurretCar player;
    std::vector<IndicatorWorld::TurretCar> enemies;
    std::vector<Ref<VehicleUnit>> enemyUnits;
};

TEST_F(GroundMarkers, ThePlayersTargetIsMarkedOnTheGroundFollowedAcrossChangesAndClearedWhenItDies) {
    w.Step();
    EXPECT_FALSE(w.PlayerMarker().gameObject().activeSelf()) << "no target yet";
    player.turret->activeTarget = enemies[0].car.unit;
    w.Step();
    ExpectAt(w.PlayerMarker(), OnGroundUnder(enemies[0]));
    enemies[0].node().SetPosition({-4, 0.5f, 12});
    w.Step();
    ExpectAt(w.PlayerMarker(), OnGroundUnder(enemies[0]));
    player.turret->activeTarget = enemies[1].car.unit;
    w.Step();
    ExpectAt(w.PlayerMarker(), OnGroundUnder(enemies[1]));
    // The turret's target is left set, so the marker can vanish only if the manager checks that
    // the target is still alive.
    enemies[1].car.Wreck();  // the turret still holds it until it next aims
    w.Step();
    EXPECT_FALSE(w.PlayerMarker().gameObject().activeSelf()) << "a dead target is not marked";
    player.turret->activeTarget = enemies[0].car.unit;
    w.Step();
    ExpectAt(w.PlayerMarker(), OnGroundUnder(enemies[0]));
    player.turret->activeTarget.Reset();
    w.Step();
    EXPECT_FALSE(w.PlayerMarker().gameObject().activeSelf());
}

TEST_F(GroundMarkers, OverAGapTheMarkerLiesAtTheCarsOwnHeight) {
    // The ground ends at x = 50, so nothing lies under x = 80 and the height falls back to the
    // car's own 0.5, plus the usual lift.
    enemies[0].node().SetPosition({80, 0.5f, 8});  // past the ground's edge
    player.turret->activeTarget = enemies[0].car.unit;
    w.Step();
    ExpectAt(w.PlayerMarker(), glm::vec3(80, 0.5f + TargetIndicatorManager::MARKER_LIFT, 8));
}

TEST_F(GroundMarkers, ThePlayersCarIsMarkedWhileAnyFoeAimsAtIt) {
    enemies[0].turret->activeTarget = player.car.unit;
    enemies[1].turret->activeTarget = player.car.unit;
    w.Step();
    ExpectAt(w.ThreatMarker(), OnGroundUnder(player));
    enemies[0].car.Wreck();
    // No frame has run since the wreck, so the list must shrink as part of it.
    EXPECT_EQ(w.markers->enemyTurrets.size(), 1u) << "the turrets of the opponents still alive";
    w.Step();
    {
        SCOPED_TRACE("the other still aims at the player");
        ExpectAt(w.ThreatMarker(), OnGroundUnder(player));
    }
    // The test never clears the wrecked foe's target, which was the player. The marker goes out
    // only if that turret no longer counts.
    enemies[1].turret->activeTarget = enemies[0].car.unit;
    w.Step();
    EXPECT_FALSE(w.ThreatMarker().gameObject().activeSelf());
    enemies[1].turret->activeTarget = player.car.unit;
    w.Step();
    EXPECT_TRUE(w.ThreatMarker().gameObject().activeSelf());
    // Gives the player's turret a living target, so that after the player's wreck the marker can
    // disappear only because the one aiming is dead. The foe likewise keeps aiming at the player.
    player.turret->activeTarget = enemies[1].car.unit;
    w.Step();
    EXPECT_TRUE(w.PlayerMarker().gameObject().activeSelf());
    player.car.Wreck();  // its turret is hidden with it, still holding its target
    w.Step();
    EXPECT_FALSE(w.PlayerMarker().gameObject().activeSelf()) << "a wreck aims at nothing";
    EXPECT_FALSE(w.ThreatMarker().gameObject().activeSelf()) << "nor is it a target";
}

TEST(GroundMarker, IsHiddenBeforeInitializeWhileTheLevelIsNotActiveAndOnceItEnds) {
    // Built by hand instead of with the GroundMarkers fixture, whose SetUp already calls
    // Initialize and starts the level, the two steps examined here separately.
    IndicatorWorld w;
    IndicatorWorld::TurretCar me = IndicatorWorld::Car("Player", {0, 0.5f, 0}, true);
    IndicatorWorld::TurretCar foe = IndicatorWorld::Car("Foe", {0, 0.5f, 8});
    me.turret->activeTarget = foe.car.unit;
    foe.turret->activeTarget = me.car.unit;
    const std::vector<Ref<VehicleUnit>> foes{foe.car.unit};
    // Captures the world by reference and looks at both markers anew on each call, so one visible
    // marker is enough to fail.
    auto shown = [&w] { return w.PlayerMarker().gameObject().activeSelf() || w.ThreatMarker().gameObject().activeSelf(); };
    w.Step();
    EXPECT_FALSE(shown()) << "built hidden";
    w.game->StartGame();
    w.Step();
    EXPECT_FALSE(shown()) << "before Initialize";
    // Now the reverse of the previous step: the markers know the cars, but the level has ended.
    w.game->EndGame(true);
    w.markers->Initialize(me.car.unit, foes);
    w.Step();
    EXPECT_FALSE(shown()) << "while the level is not active";
    w.game->StartGame();
    me.turret->activeTarget = foe.car.unit;  // turrets let their targets go when a level ends
    foe.turret->activeTarget = me.car.unit;
    w.Step();
    EXPECT_TRUE(w.PlayerMarker().gameObject().activeSelf());
    EXPECT_TRUE(w.ThreatMarker().gameObject().activeSelf());
    // No frame follows, so the markers must be hidden by the end of the level itself and not by
    // the next update.
    w.game->EndGame(false);
    EXPECT_FALSE(shown()) << "from the moment the level ends";
}

// What the player sees of a foe right in front: its place marked on the ground, and no arrow.
TEST_F(GroundMarkers, AFoeStraightAheadOnScreenHasItsGroundMarkerAndNoArrow) {
    enemies[0].node().SetPosition({0, 0.5f, 5});
    AddEnemyVehicleTracker(*enemies[0].car.root);
    player.turret->activeTarget = enemies[0].car.unit;
    // Long enough for an arrow to have faded in completely if it were wanted, so the alpha of 0
    // below is a settled state.
    w.Step(30);
    ExpectAt(w.PlayerMarker(), OnGroundUnder(enemies[0]));
    const auto* pair = w.PairOf(enemies[0].node());
    // The arrow does exist and is tracked; it is merely transparent while its car is in the middle
    // of the view.
    ASSERT_TRUE(pair);
    EXPECT_EQ(IndicatorWorld::Alpha(*pair), 0.0f);
}

}  // namespace
}  // namespace zemba
