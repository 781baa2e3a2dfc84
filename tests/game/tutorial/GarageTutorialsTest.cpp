// The garage tutorials over the garage's own menu and economy pieces: one per visit in order, each
// with its locks and its hands on the right buttons, the money topped up to 100 for the turret
// upgrade, each message's text, completion committed when it happens and remembered across a
// restart, and a tutorial left midway started again from its beginning.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/devscenes/TutorialScene.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/ResourceController.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/SwitchButton.h"
#include "game/tutorial/GarageTutorials.h"
#include "game/tutorial/TutorialHand.h"
#include "game/tutorial/TutorialMessageManager.h"
#include "tests/game/garage/ShopFixture.h"

namespace zemba {
namespace {

using M = MainCanvasType;
using S = ShopCanvasType;
using Names = std::vector<std::string>;

// The fixture's constructor registers the scene under this index and Visit loads it by the same
// one, so the two must stay equal.
constexpr int GARAGE = 1;
constexpr int SETTLE = 30;  // frames for a panel to fade in and take touches

// Each scene load runs the registered builder again and replaces g, so buttons and counters
// obtained from it belong to one visit only. Fetch them again through the helpers below after
// every Visit instead of keeping pointers across it.
class GarageTutorialsTest : public test::ShopFixture {
protected:
    GarageTutorialsTest() {
        // The builder captures the fixture, so it reads storedMoney and startingMoney when the
        // scene loads, not when it is registered. A test can therefore change them before each
        // Visit.
        SceneManager::Register(GARAGE, "TestGarage", [this] {
            // Has to come before the garage is built below. When set, it wins over startingMoney:
            // with 250 stored and startingMoney still 40, the visit opens with 250.
            if (storedMoney) Prefs::SetInt("n_Money_count", *storedMoney);  // after the last visit's counter has gone
            GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
            tutorialPreview = GameObject::Create("CarPreview")->AddComponent<test::RecordingPreview>();
            g = BuildTutorialGarage(tutorialPreview, startingMoney);
            g.battle.selector->levelDatabase = &levels;
        });
    }

    // A garage visit: the scene loads, the starting panel fades in and the tutorials have started.
    void Visit() {
        SceneManager::LoadScene(GARAGE);
        Frames(1 + SETTLE);
    }
    // The game closes and starts again: the preference store is read back from disk.
    void Restart() { PreferenceStore::CloseShared(); }

    // The enum value is the index into the button list, so the bar's buttons must be stored in the
    // order of the enum; Tab relies on the same for the shop's tabs.
    Button& Bar(M type) const { return *g.menu.bar.buttons[static_cast<std::size_t>(type)]->GetComponent<Button>(); }
    Button& Tab(S type) const { return *g.tabs.buttons[static_cast<std::size_t>(type)]->GetComponent<Button>(); }
    Button& BattleButton() const { return *g.battle.button->GetComponent<Button>(); }
    // Card 0 is the machine gun's: buying here logs "turretUpgraded:MachineGun:1".
    Button& UpgradeButton() const { return *g.turretCards[0].upgrade->GetComponent<Button>(); }
    Button& TurretCard(int i) const { return *g.turretCards[static_cast<std::size_t>(i)].card->previewButton; }
    static RectTransform* RectOf(Button& b) { return &RectTransform::Require(b.gameObject()); }

    // Whatever the search finds counts as a hand on screen. A hidden hand must not turn up in it,
    // because its target is null and FollowHands dereferences the target.
    static std::vector<TutorialHand*> ShownHands() { return GameObject::FindObjectsOfType<TutorialHand>(); }
    static Names ShownHandNames() {
        Names names;
        for (TutorialHand* hand : ShownHands()) names.push_back(hand->gameObject().name());
        return names;
    }
    // The one hand on screen points at `button`.
    static void ExpectHandOn(Button& button, const std::string& hand) {
        const std::vector<TutorialHand*> hands = ShownHands();
        // A failed ASSERT leaves only this helper, not the calling test. It keeps hands[0] from
        // being read when no hand is found.
        ASSERT_EQ(hands.size(), 1u) << hand;
        EXPECT_EQ(hands[0]->gameObject().name(), hand);
        // Compares addresses, so the hand must point at this very button's rectangle; one of equal
        // size and place would not do.
        EXPECT_EQ(hands[0]->target(), RectOf(button)) << hand << " points elsewhere";
    }
    static void ExpectLocked(const std::vector<Button*>& buttons, bool locked) {
        for (Button* b : buttons) EXPECT_EQ(b->interactable(), !locked) << b->gameObject().name();
    }
    static std::string Message() {
        TutorialMessageManager* m = TutorialMessageManager::instance();
        // A missing manager and a hidden message both read as "<hidden>", so a test cannot tell
        // them apart through this.
        return m && m->IsShown() ? m->messageLabel->text() : "<hidden>";
    }
    std::string LastEvent() const {
        const Names events = Events();
        return events.empty() ? "<none>" : events.back();
    }
    bool RewardShown() const { return g.rewardPanel->activeSelf(); }
    // Writes all three keys, not just the finished ones: SetDone(2) stores 1, 1, 0. That also
    // clears flags left by an earlier round of the same test.
    static void SetDone(int tutorialsDone) {
        const char* keys[] = {FirstTutorial::doneKey, SecondTutorial::doneKey, ThirdTutorial::doneKey};
        for (int i = 0; i < 3; ++i) Prefs::SetInt(keys[i], i < tutorialsDone ? 1 : 0);
        Prefs::Save();
    }
    // Taps what the hand on screen points at, as a player following it would, until no hand shows.
    void FollowHands(int maxTaps) {
        // The cap is needed because the hand on the battle button may stay up after its tap;
        // waiting for no hand alone might then tap it again. With maxTaps 0 nothing is touched.
        for (int i = 0; i < maxTaps; ++i) {
            Frames(SETTLE);
            const std::vector<TutorialHand*> hands = ShownHands();
            if (hands.empty()) return;
            ASSERT_TRUE(Tap(*hands[0]->target())) << hands[0]->gameObject().name();
            Frames(1);
        }
    }

    // Below the 100 the turret panel tops up to, so the top-up shows in the tests that leave it
    // alone.
    int startingMoney = 40;
    std::optional<int> storedMoney;
    test::RecordingPreview* tutorialPreview = nullptr;
    TutorialGarage g;
};

TEST_F(GarageTutorialsTest, FirstVisitLocksTheOtherPanelsAndPointsAtTheBattleButton) {
    Visit();
    ExpectHandOn(BattleButton(), "First Tutorial Hand");
    ExpectLocked({&Bar(M::Vehicle), &Bar(M::Turret)}, true);
    ExpectLocked({&Bar(M::Battle), &BattleButton()}, false);
    EXPECT_FALSE(RewardShown());
    // No SetDone ran here, so the key was never written; after SetDone it would hold 0 instead.
    EXPECT_EQ(OnDisk(FirstTutorial::doneKey), -1);

    ASSERT_TRUE(Tap(BattleButton()));
    EXPECT_EQ(OnDisk(FirstTutorial::doneKey), 1) << "committed with the tap";
    EXPECT_EQ(LastEvent(), "firstTutorialDone");
}

TEST_F(GarageTutorialsTest, AHandPulsesToThreeQuartersAndBackEveryHalfSecondAndHidesAtFullSize) {
    Visit();
    TutorialHand* hand = ShownHands().at(0);
    auto scale = [hand] { return hand->transform().localScale().x; };
    // The pulse has already been running during Visit. Restarting it gives a known phase, so the
    // frame counts below (30 to half a second) land on its turning points.
    hand->Animate();  // from full size now
    Frames(30);
    EXPECT_NEAR(scale(), TutorialHand::PULSE_SCALE, 0.01f) << "half a second in";
    Frames(30);
    EXPECT_NEAR(scale(), 1.0f, 0.01f) << "and back";
    // A quarter of a second into the shrink, so Hide catches the hand between three quarters and
    // full size. If hiding merely froze the pulse, the exact comparison with 1 at the end would
    // fail.
    Frames(15);
    hand->Hide();
    Frames(10);
    EXPECT_FALSE(hand->IsShown());
    EXPECT_EQ(hand->target(), nullptr) << "a hidden hand points at nothing";
    EXPECT_EQ(scale(), 1.0f) << "the pulse stopped at full size";
}

TEST_F(GarageTutorialsTest, SecondVisitWalksThroughATurretUpgradeAndBackToBattle) {
    SetDone(1);
    Visit();
    ExpectHandOn(Bar(M::Turret), "Turret Panel Hand");
    ExpectLocked({&Bar(M::Battle), &Bar(M::Vehicle), &BattleButton()}, true);
    EXPECT_FALSE(RewardShown());

    ASSERT_TRUE(Tap(Bar(M::Turret)));
    Frames(SETTLE);
    EXPECT_EQ(g.money->GetResource(), 100) << "40 topped up for the upgrade";
    ExpectHandOn(UpgradeButton(), "Turret Upgrade Hand");
    TurretCard(1).SetInteractable(true);  // the shop may unlock a card meanwhile
    // One frame is all the tutorial gets to lock card 1 again. Locks applied just once, when the
    // panel opened, would fail here.
    Frames(1);
    // Card 0's preview button is locked too, although the hand points at the upgrade button on
    // that same card.
    ExpectLocked({&TurretCard(0), &TurretCard(1), &TurretCard(4)}, true);
    EXPECT_EQ(Message(), "<hidden>");

    ASSERT_TRUE(Tap(UpgradeButton()));
    Frames(1);
    EXPECT_EQ(OnDisk(SecondTutorial::doneKey), 1) << "done with the upgrade, before returning to battle";
    EXPECT_EQ(LastEvent(), "secondTutorialDone");
    // 40 was raised to 100 and the upgrade took all of it, so nothing of the top-up is left to
    // spend.
    EXPECT_EQ(g.money->GetResource(), 0) << "the upgrade was bought";
    Frames(2);
    ExpectHandOn(Bar(M::Battle), "Battle Panel Hand");
    EXPECT_EQ(Message(), "Let's give our enemies a taste of our new power!");
    // The battle button stays locked until the battle panel has been opened; only the bar's way
    // there is free.
    ExpectLocked({&UpgradeButton(), &TurretCard(0), &TurretCard(2), &Bar(M::Vehicle), &BattleButton()}, true);
    ExpectLocked({&Bar(M::Battle)}, false);

    ASSERT_TRUE(Tap(Bar(M::Battle)));
    Frames(2);
    ExpectHandOn(BattleButton(), "Start Battle Hand");
    ExpectLocked({&Bar(M::Turret), &Bar(M::Vehicle)}, true);
    ExpectLocked({&BattleButton()}, false);
    Frames(SETTLE);
    EXPECT_EQ(Message(), "Let's give our enemies a taste of our new power!") << "up until the scene changes";
}

TEST_F(GarageTutorialsTest, TheTurretPanelTopsTheMoneyUpTo100OnlyWhenItIsLower) {
    const struct {
        // 99 and 100 sit on either side of the limit, and 250 shows that a richer player's money
        // is not cut down to 100.
        int money, expected;
    } cases[] = {{40, 100}, {0, 100}, {99, 100}, {100, 100}, {250, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        // No upgrade is bought in this test, so each round is again a second visit, with only the
        // stored money changed.
        SetDone(1);
        storedMoney = c.money;
        Visit();
        EXPECT_EQ(g.money->GetResource(), c.money) << "not before the turret panel";
        ASSERT_TRUE(Tap(Bar(M::Turret)));
        Frames(2);
        EXPECT_EQ(g.money->GetResource(), c.expected);
    }
}

TEST_F(GarageTutorialsTest, ThirdVisitShowsEachShopTabWithItsMessage) {
    SetDone(2);
    Visit();
    ExpectHandOn(Bar(M::Vehicle), "Vehicle Panel Hand");
    ExpectLocked({&Bar(M::Turret), &Bar(M::Battle), &BattleButton()}, true);
    EXPECT_FALSE(RewardShown());

    ASSERT_TRUE(Tap(Bar(M::Vehicle)));
    Frames(SETTLE);
    // From here the message speaks of the panel now open while the hand points at the next tab:
    // chassis text with the hand on bumpers, then bumper text with the hand on tires.
    ExpectHandOn(Tab(S::BumperPanel), "Bumper Tab Hand");
    EXPECT_EQ(Message(), "Chassis's have different health and speed stats based on their models.");
    ExpectLocked({&Tab(S::ChassisPanel), &Tab(S::TirePanel)}, true);
    ExpectLocked({&Tab(S::BumperPanel)}, false);

    ASSERT_TRUE(Tap(Tab(S::BumperPanel)));
    Frames(2);
    ExpectHandOn(Tab(S::TirePanel), "Tire Tab Hand");
    EXPECT_EQ(Message(), "You can increase the armor of your vehicle by buying bumper.");
    ExpectLocked({&Tab(S::ChassisPanel), &Tab(S::BumperPanel)}, true);
    ExpectLocked({&Tab(S::TirePanel)}, false);
    // SetDone(2) wrote a 0 under this key, so the check is for "not 1" rather than for a missing
    // key.
    EXPECT_NE(OnDisk(ThirdTutorial::doneKey), 1);

    ASSERT_TRUE(Tap(Tab(S::TirePanel)));
    Frames(2);
    EXPECT_TRUE(ShownHands().empty());
    EXPECT_EQ(Message(), "You can improve your car's handling by buying new tires.");
    // All locks go as soon as the last tab is opened, while its message is still up.
    ExpectLocked({&Tab(S::ChassisPanel), &Tab(S::BumperPanel), &Tab(S::TirePanel), &Bar(M::Turret), &Bar(M::Battle), &BattleButton()},
                 false);
    // Completion is stored with the last tap, but the reward panel waits until the message has
    // timed out.
    EXPECT_EQ(OnDisk(ThirdTutorial::doneKey), 1);
    EXPECT_EQ(LastEvent(), "thirdTutorialDone");
    EXPECT_FALSE(RewardShown());

    // The extra tenth of a second carries the clock safely past the moment the message hides.
    Seconds(ThirdTutorial::LAST_MESSAGE_SECONDS + 0.1);
    EXPECT_EQ(Message(), "<hidden>");
    EXPECT_TRUE(RewardShown());
}

// A new player's garage visits, the game restarted between them: each tutorial runs on its own
// visit, in order, and none again.
TEST_F(GarageTutorialsTest, EachTutorialRunsOnceInOrderAndIsRememberedAcrossRestarts) {
    const struct {
        Names firstHands;
        // Visit two: turret panel, upgrade, battle panel, battle button. Visit three: vehicle
        // panel, bumper tab, tire tab. The last two visits expect no hand at all.
        int taps;  // the hands a player follows to finish it
    } visits[] = {{{"First Tutorial Hand"}, 1}, {{"Turret Panel Hand"}, 4}, {{"Vehicle Panel Hand"}, 3}, {{}, 0}, {{}, 0}};
    for (std::size_t v = 0; v < std::size(visits); ++v) {
        SCOPED_TRACE("visit " + std::to_string(v + 1));
        Restart();
        Visit();
        EXPECT_EQ(ShownHandNames(), visits[v].firstHands);
        FollowHands(visits[v].taps);
        // Long enough for the third tutorial's closing message to run out; the other visits simply
        // wait as long.
        Seconds(ThirdTutorial::LAST_MESSAGE_SECONDS + 0.1);
        EXPECT_TRUE(ShownHands().empty() || v < 2) << "the last hand of a visit leads into battle";
    }
    // Compares the whole list, so a tutorial finishing twice, or out of order, fails. The upgrade
    // is logged before the tutorial it completes.
    EXPECT_EQ(Events(), (Names{"firstTutorialDone", "turretUpgraded:MachineGun:1", "secondTutorialDone", "thirdTutorialDone"}));
    // This is the fifth visit's garage, where no tutorial ran, so the buttons must be free and the
    // reward shown without a tutorial ending first.
    ExpectLocked({&Bar(M::Vehicle), &Bar(M::Turret), &Bar(M::Battle), &BattleButton(), &Tab(S::ChassisPanel), &Tab(S::TirePanel)},
                 false);
    EXPECT_TRUE(RewardShown());
}

TEST_F(GarageTutorialsTest, ATutorialLeftMidwayStartsAgainFromItsBeginning) {
    SetDone(2);
    Visit();
    ASSERT_TRUE(Tap(Bar(M::Vehicle)));
    Frames(SETTLE);
    ASSERT_TRUE(Tap(Tab(S::BumperPanel)));
    Frames(2);
    // Proves the visit really stopped midway, with one tab still to open, before the restart.
    ASSERT_EQ(ShownHandNames(), Names{"Tire Tab Hand"});
    // Drops the preferences held in memory, so the next visit sees just what reached the disk: two
    // tutorials done and no trace of the steps taken in the third.
    Restart();
    Visit();
    EXPECT_EQ(ShownHandNames(), Names{"Vehicle Panel Hand"});
}

}  // namespace
}  // namespace zemba
