// The autopilot's decisions from small fixtures: where it steers (the nearest living foe, away from a
// wall ahead), which buttons it could tap (never one the player could not see or use), and what it
// taps in a battle (respawn, else continue; claim, then home). It acts through the input system's
// fingers only, so every effect here comes through the UI.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleFlowUi.h"
#include "game/battle/BattleResultsManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/monetization/AdTestIntegration.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/StandInAdScreen.h"
#include "tests/game/battle/BattleFlowFixture.h"

namespace zemba {
namespace {

// ---------------------------------------------------------------------------------------------------
// Steering

TEST(AutopilotTarget, IsTheNearestLivingFoeNeverADeadOneNorThePlayer) {
    test::BattleFlowFixture battle;
    VehicleUnit* player = battle.StandInCar("Player", true);
    VehicleUnit* far = battle.StandInCar("Far");
    VehicleUnit* near = battle.StandInCar("Near");
    VehicleUnit* dead = battle.StandInCar("Dead");
    far->transform().SetPosition({0, 0, 30});
    near->transform().SetPosition({8, 0, 0});
    dead->transform().SetPosition({2, 0, 1});
    dead->currentHP = 0.0f;  // a wreck that has not left the list yet
    // The wreck at (2, 0, 1) lies closest to the origin, at about 2.24 against 8 and 30, and the
    // player is in the list as well, so distance alone would choose wrongly. Far stands before
    // Near, so taking the first living car would fail too.
    const std::vector<Ref<VehicleUnit>> cars{player, far, dead, near};
    EXPECT_EQ(Autopilot::NearestLivingFoe(*player, cars), near);
    near->currentHP = 0.0f;
    EXPECT_EQ(Autopilot::NearestLivingFoe(*player, cars), far);
    far->currentHP = 0.0f;
    EXPECT_EQ(Autopilot::NearestLivingFoe(*player, cars), nullptr) << "no foe left";
}

TEST(AutopilotYaw, IsPositiveTowardTheRightAsThePlayersDriverTurns) {
    const glm::vec3 north{0, 0, 1};
    // The direction comes from the engine's own rotation instead of a typed vector, which ties the
    // sign of YawTo to the turning sense of AngleAxis.
    const glm::vec3 right = Math::AngleAxis(90.0f, Math::WORLD_UP) * north;
    EXPECT_NEAR(Autopilot::YawTo(north, right), 90.0f, 1e-3f);
    EXPECT_NEAR(Autopilot::YawTo(north, -right), -90.0f, 1e-3f);
    EXPECT_NEAR(Autopilot::YawTo(north, Math::AngleAxis(25.0f, Math::WORLD_UP) * north), 25.0f, 1e-3f);
    EXPECT_NEAR(Autopilot::YawTo(north, north + glm::vec3(0, 5, 0)), 0.0f, 1e-3f) << "height does not count";
}

struct WallCase {
    const char* name;
    // Equal values mean that no wall is built.
    float wallMinX, wallMaxX;  // the wall across the car's path, 3 units ahead
    glm::vec3 goal;
    float expectedYaw;  // of the direction the autopilot heads for
};

class AutopilotSteer : public ::testing::TestWithParam<WallCase> {};

TEST_P(AutopilotSteer, TurnsAwayFromAWallAheadTowardTheClearerSide) {
    const WallCase& c = GetParam();
    World world;
    if (c.wallMaxX > c.wallMinX) {
        GameObject* wall = GameObject::Create("Wall");
        // With a depth of 1 centred at z 3.5, the near face is at z 3; with a height of 2 centred
        // at y 1, the box stands on y 0.
        wall->transform().SetPosition({(c.wallMinX + c.wallMaxX) * 0.5f, 1.0f, 3.5f});
        wall->AddComponent<BoxCollider>()->SetSize({c.wallMaxX - c.wallMinX, 2.0f, 1.0f});
    }
    world.RunFrames(1, test::FRAME);
    QueryFilter everything;
    // The steering function is called directly, without an Autopilot object, so the outcome
    // depends on the collider and these arguments alone. The car is at the origin facing +z, the
    // direction the yaw below is measured from.
    const glm::vec3 dir = Autopilot::SteerDirection({0, 0, 0}, {0, 0, 1}, 5.0f, c.goal, everything);
    EXPECT_NEAR(Autopilot::YawTo({0, 0, 1}, dir), c.expectedYaw, 0.5f);
}

// With no wall the yaw is that of the goal, and (10, 0, 10) lies at 45 degrees. The wall from -10
// to 10 is even on both sides, so the goal's small lean to the right decides. In the next two rows
// the goal is straight ahead and the nearer end of the wall decides: -2 is closer than 12, so the
// car turns left, and the mirrored wall turns it right. The last wall starts 3 units to the side
// and leaves the heading alone.
INSTANTIATE_TEST_SUITE_P(
    Walls, AutopilotSteer,
    ::testing::Values(WallCase{"NoWallHeadsForTheGoal", 0, 0, {10, 0, 10}, 45.0f},
                      WallCase{"WallWithTheGoalBehindItTurnsToTheGoalsSide", -10, 10, {2, 0, 30}, 90.0f},
                      WallCase{"WallReachingRightTurnsLeft", -2, 12, {0, 0, 30}, -90.0f},
                      WallCase{"WallReachingLeftTurnsRight", -12, 2, {0, 0, 30}, 90.0f},
                      WallCase{"WallBesideThePathIsNoWallAhead", 3, 12, {0, 0, 30}, 0.0f}),
    [](const ::testing::TestParamInfo<WallCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------------
// What it may tap

class AutopilotTapPoint : public test::BattleFlowFixture {
protected:
    AutopilotTapPoint() {
        Screen::SetSize(1280, 720);
        GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    }
    // The button goes on the same object as its image, a 200 x 80 face placed by its offset from
    // the parent's centre.
    Button* MakeButton(const char* name, Transform& parent, glm::vec2 offset) {
        Image* face = UiBuilder::Panel(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80}, offset}, {1, 1, 1, 1});
        return face->gameObject().AddComponent<Button>();
    }
    // The point itself is dropped; these checks need just the yes or no.
    bool Tappable(const Button* b) const {
        glm::vec2 at;
        return Autopilot::TapPoint(*b, at);
    }
};

TEST_F(AutopilotTapPoint, OnlyAButtonThePlayerCouldSeeAndUseIsTapped) {
    Button* plain = MakeButton("Plain", canvas->transform(), {0, 0});
    Button* locked = MakeButton("Locked", canvas->transform(), {-400, 0});
    locked->SetInteractable(false);
    // Half the screen is 640 pixels wide, so an offset of 2000 puts the button well past the right
    // edge.
    Button* offScreen = MakeButton("OffScreen", canvas->transform(), {2000, 0});
    Button* inactive = MakeButton("Inactive", canvas->transform(), {400, 0});
    inactive->gameObject().SetActive(false);
    Button* shrunk = MakeButton("Shrunk", canvas->transform(), {0, 200});
    shrunk->transform().SetLocalScale(glm::vec3(0.0f));
    GameObject* fading = UiBuilder::Rect("Fading", canvas->transform(), RectLayout::Stretch());
    // The alpha is set on the parent and nothing on the button below it changes, so the check has
    // to take the enclosing group into account.
    fading->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Button* halfShown = MakeButton("HalfShown", fading->transform(), {400, 200});
    Button* covered = MakeButton("Covered", canvas->transform(), {-400, 200});
    // Added after the button with the same centre, so it is the later sibling and lies on top. At
    // 300 x 300 it hides the whole 200 x 80 face.
    UiBuilder::Panel("Cover", canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {-400, 200}}, {0, 0, 0, 1});
    Frames(1);

    EXPECT_TRUE(Tappable(plain));
    EXPECT_FALSE(Tappable(locked)) << "not interactable";
    EXPECT_FALSE(Tappable(offScreen));
    EXPECT_FALSE(Tappable(inactive));
    EXPECT_FALSE(Tappable(shrunk)) << "scaled to nothing";
    EXPECT_FALSE(Tappable(halfShown)) << "still fading in";
    EXPECT_FALSE(Tappable(covered)) << "a panel lies over it";

    // Nor does it tap them: with only hidden buttons about, no finger goes down.
    Object::Destroy(&plain->gameObject());
    InputSystem input;
    world.AddSystem(&input);
    int clicks = 0;
    for (Button* b : {locked, offScreen, inactive, shrunk, halfShown, covered}) b->onClick.Add([&clicks] { ++clicks; });
    Autopilot* pilot = Autopilot::Ensure({});
    // Being preferred must not get round the visibility check: the covered button is named here
    // and still may not be tapped.
    Autopilot::PreferTap(RectTransform::Require(covered->gameObject()));
    Frames(30);
    EXPECT_EQ(clicks, 0);
    // Stricter than counting clicks, since a finger put down beside the buttons would show up here
    // too.
    EXPECT_TRUE(input.AppliedEvents().empty());
    EXPECT_FALSE(pilot->runGoalReached());
}

// ---------------------------------------------------------------------------------------------------
// Battle

class AutopilotBattle : public test::BattleFlowFixture {
protected:
    // The garage scene is registered before the battle starts so that the home button has
    // somewhere to lead. Both cars exist by then as well, and one frame has run with everything in
    // place.
    AutopilotBattle() {
        Screen::SetSize(1280, 720);
        world.AddSystem(&input);
        GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
        flow = BattleFlowUi::RespawnPanel(canvas->transform());
        results = BattleFlowUi::ResultsScreen(canvas->transform(), false);
        player = StandInCar("Player", true);
        foe = StandInCar("Opponent");
        SceneManager::Register(GARAGE, "GarageStandIn", [] { GameObject::Create("Garage"); });
        Frames(1);
        game->StartGame();
    }

    // Build index of the small scene registered above; the tests recognise a tap on home by this
    // scene becoming active.
    static constexpr int GARAGE = 1;
    InputSystem input;
    BattleFlowManager* flow = nullptr;
    BattleResultsManager* results = nullptr;
    VehicleUnit* player = nullptr;
    VehicleUnit* foe = nullptr;
};

TEST_F(AutopilotBattle, TakesTheRespawnOffer) {
    // The pilot is in place before the wreck, and the test touches no button itself, so the
    // respawn can be put down to the pilot's tap.
    Autopilot::Ensure({});
    Wreck(player);
    RealSeconds(3.0);
    EXPECT_TRUE(flow->alreadyRespawned) << "the respawn button was tapped";
    EXPECT_TRUE(player->IsValid());
    EXPECT_TRUE(game->isLevelActive);
}

TEST_F(AutopilotBattle, WatchesTheRewardedStandInAdToTheEndSoTheRespawnIsPaid) {
    GameObject* ads = GameObject::Create("AdsManager");
    auto* provider = ads->AddComponent<AdTestIntegration>();
    StandInAdScreen* screen = StandInAdScreen::Build(ads->transform());
    provider->screen = screen;
    ads->AddComponent<AdsManager>()->minimumInterstitialDelay = 0.0f;
    Autopilot::Ensure({});
    Wreck(player);
    RealSeconds(3.0);
    // A look at the state halfway: the tap has opened the ad, but the respawn is not granted yet.
    // The assert stops the test here if no ad is up, as the wait below would then prove nothing.
    ASSERT_TRUE(screen->IsShowing()) << "the respawn button was tapped";
    EXPECT_EQ(screen->ShowingType(), AdType::Rewarded);
    EXPECT_FALSE(flow->alreadyRespawned) << "not before the ad is over";
    // The ad began at some point in the three seconds before, so waiting for its full length is
    // enough to see it end.
    RealSeconds(screen->rewardedSeconds);
    EXPECT_FALSE(screen->IsShowing());
    EXPECT_TRUE(flow->alreadyRespawned) << "watched to the end, the ad pays";
    EXPECT_TRUE(player->IsValid());
}

TEST_F(AutopilotBattle, ContinuesWhenTheRespawnButtonIsNotThere) {
    Autopilot::Ensure({});
    Wreck(player);
    // Hidden before any further time runs, so the pilot gets no chance to tap it.
    flow->respawnButton->gameObject().SetActive(false);
    // Four seconds leave about two for the pilot to find and tap the button once it shows.
    RealSeconds(4.0);  // the continue button shows after two seconds
    EXPECT_FALSE(flow->alreadyRespawned);
    EXPECT_FALSE(game->isLevelActive);
    EXPECT_FALSE(game->isLevelSuccessful) << "continue ends the battle lost";
}

TEST_F(AutopilotBattle, AtTheResultsClaimsTheDoublePayoutThenGoesHome) {
    Autopilot::Ensure({});
    int claims = 0;
    // The counter lives in the test, so it can still be read after the scene has changed.
    results->claimButtonRect->GetComponent<Button>()->onClick.Add([&claims] { ++claims; });
    Wreck(foe);
    // There is a single opponent, so wrecking it wins the level at once.
    ASSERT_TRUE(game->isLevelSuccessful);
    // Runs one frame at a time and stops as soon as the garage is active. The limit of 600 frames
    // keeps a pilot that never taps home from hanging the test.
    for (int i = 0; i < 600 && SceneManager::GetActiveScene().buildIndex != GARAGE; ++i) {
        if (BattleResultsManager::instance()) {
            EXPECT_LE(claims, 1) << "the claim is tapped once";
        }
        Frames(1);
    }
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, GARAGE) << "home was tapped";
    EXPECT_EQ(claims, 1);
}

TEST_F(AutopilotBattle, TapsWhatAGuidePointsAtBeforeItsOwnPlan) {
    Autopilot::Ensure({});
    int claims = 0;
    results->claimButtonRect->GetComponent<Button>()->onClick.Add([&claims] { ++claims; });
    // Set before the foe is wrecked, so the pilot has to remember the wish until the results are
    // up and the button can be tapped.
    Autopilot::PreferTap(*results->homeButtonRect);
    Wreck(foe);
    for (int i = 0; i < 600 && SceneManager::GetActiveScene().buildIndex != GARAGE; ++i) Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, GARAGE);
    // Compare the test before, where the same screen without a preferred button leads to one claim
    // first.
    EXPECT_EQ(claims, 0) << "home first, as the guide asked";
}

TEST_F(AutopilotBattle, EndsTheRunAtTheResultsWhenAskedInsteadOfGoingHome) {
    // The second value asks the pilot to end its run at the results; the other tests leave it at
    // its default.
    Autopilot* pilot = Autopilot::Ensure({0, true});
    Wreck(foe);
    for (int i = 0; i < 600 && !pilot->runGoalReached(); ++i) Frames(1);
    EXPECT_TRUE(pilot->runGoalReached());
    glm::vec2 at;
    // Shows that home could have been tapped, so staying in the battle scene is the pilot's choice
    // and not the result of a hidden button.
    EXPECT_TRUE(Autopilot::TapPoint(*results->homeButtonRect->GetComponent<Button>(), at)) << "home is on show";
    // Frames beyond the goal, in which a pilot that had not really stopped would still go home.
    Frames(60);
    EXPECT_NE(SceneManager::GetActiveScene().buildIndex, GARAGE);
}

}  // namespace
}  // namespace zemba
