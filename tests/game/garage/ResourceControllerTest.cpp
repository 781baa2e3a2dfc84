// The Money counter: the count read back and checked, spends that must be positive and covered, adds
// that saturate, the write throttle and what reaches the disk (also when the scene ends, the game quits
// or is paused with a change pending), one commit of the count with another key, and the coins that fly.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/random/Random.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/ResourceController.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

constexpr int MAX_INT = std::numeric_limits<int>::max();
// Spelled out rather than taken from SaveName(), so a changed save name fails the first test
// instead of quietly leaving stored counts behind.
constexpr const char* KEY = "n_Money_count";

class ResourceControllerTest : public test::EconomyFixture {
protected:
    // Listens only once the counter is built, so events raised while building are not recorded.
    // Both lists store what GetResource() returns inside the event, which shows that the count is
    // already updated when listeners run.
    ResourceController* Make(int startingCount = 0) {
        money = BuildMoney(startingCount);
        money->ResourceChangedEvent.Add([this](ResourceController* c) { changes.push_back(c->GetResource()); });
        money->ResourceChangedDelayedEvent.Add([this](ResourceController* c) { delayed.push_back(c->GetResource()); });
        return money;
    }
    std::string Label() const { return money->resourceCountText->text(); }
    glm::vec4 LabelColor() const { return money->resourceCountText->color(); }
    int IconCopies() const {
        int n = 0;
        // Finds flying coins by object name, so renaming the copies would make this 0. Inactive
        // copies are left out.
        World::Current().ForEachObject([&](const GameObject* o) { n += o->name() == "IconCopy" && o->activeInHierarchy(); });
        return n;
    }

    ResourceController* money = nullptr;
    // The first list fills at the moment of a change, the second when the throttle writes;
    // comparing them shows how changes are gathered.
    std::vector<int> changes, delayed;
};

TEST_F(ResourceControllerTest, AFirstRunStartsAtTheStartingCountAndHasItOnDisk) {
    Make(150);
    EXPECT_EQ(money->GetResource(), 150);
    EXPECT_EQ(money->SaveName(), KEY);
    EXPECT_EQ(Label(), "150");
    EXPECT_EQ(money->IconSprite(), "coin");
    // No frame has run and the test has saved nothing, so building the counter must itself commit
    // the starting count.
    EXPECT_EQ(OnDisk(KEY), 150);
}

TEST_F(ResourceControllerTest, TheStoredCountIsReadBackAndABadOneFallsBackWithOneLine) {
    struct Case {
        int stored;
        int expected;
        std::size_t warnings;
    };
    // The starting count of 150 is for a missing key alone: a stored 0 stays 0, and -5 becomes 0,
    // not 150. Both ends of the range, 0 and the largest int, are accepted without a warning.
    for (const Case c : {Case{42, 42, 0}, Case{0, 0, 0}, Case{MAX_INT, MAX_INT, 0}, Case{-5, 0, 1}}) {
        Prefs::DeleteAll();
        // Warnings are counted per case, so those of the case before must be gone.
        Debug::Clear();
        Prefs::SetInt(KEY, c.stored);
        ResourceController* m = BuildMoney(150);
        EXPECT_EQ(m->GetResource(), c.expected) << c.stored;
        EXPECT_EQ(log.Count(LogType::Warning), c.warnings) << c.stored;
        if (c.warnings) {
            EXPECT_EQ(log.Lines(LogType::Warning).front(), "Preference \"n_Money_count\" holds -5, outside 0 to 2147483647; using 0.");
            EXPECT_EQ(OnDisk(KEY), 0) << "the corrected count replaces the bad one";
        }
        // Removed before the next case clears the preferences, so no earlier counter is left to
        // write to the same key.
        DestroyMoney();
    }
}

TEST_F(ResourceControllerTest, ASpendMustBePositiveAndCovered) {
    struct Case {
        int spend;
        bool accepted;
        int left;
    };
    // With 100 in hand, 100 is the largest spend accepted and 101 the smallest one not covered.
    // The smallest int is there because negating it overflows, so it must be refused before any
    // sign change.
    for (const Case c : {Case{100, true, 0}, Case{1, true, 99}, Case{101, false, 100}, Case{0, false, 100}, Case{-5, false, 100},
                         Case{std::numeric_limits<int>::min(), false, 100}}) {
        if (!money) Make(0);
        // Restores 100 for each case on the one counter, so an accepted spend does not shrink what
        // the next case starts with.
        money->SetResource(100);
        Seconds(1.0);  // the set's own write and flash are over
        changes.clear();
        EXPECT_EQ(money->TrySpendResource(c.spend), c.accepted) << c.spend;
        EXPECT_EQ(money->GetResource(), c.left) << c.spend;
        EXPECT_EQ(changes.size(), c.accepted ? 1u : 0u) << "a refused spend changes nothing: " << c.spend;
        EXPECT_EQ(LabelColor(), c.accepted ? ResourceController::RED : glm::vec4(1.0f)) << "flash only on success: " << c.spend;
    }
}

TEST_F(ResourceControllerTest, AddsSaturateAtTheLargestIntAndNeverGoBelowZero) {
    Make(0);
    // The add of 10 would pass the limit by 5, so the sum has to be clamped without overflowing an
    // int on the way.
    money->SetResource(MAX_INT - 5);
    money->AddResource(10);
    EXPECT_EQ(money->GetResource(), MAX_INT);
    money->ModifyResource(MAX_INT);
    EXPECT_EQ(money->GetResource(), MAX_INT);
    money->AddResource(-MAX_INT);
    EXPECT_EQ(money->GetResource(), 0);
    money->ModifyResource(-1);
    EXPECT_EQ(money->GetResource(), 0);
    // Adds that would fall below zero are clamped silently, but setting a negative count is
    // reported: the single warning expected below belongs to this call.
    money->SetResource(-3);
    EXPECT_EQ(money->GetResource(), 0);
    EXPECT_EQ(log.Lines(LogType::Warning), std::vector<std::string>{"A Money count of -3 was refused; using 0."});
}

TEST_F(ResourceControllerTest, AddingNothingFlashesRedAndChangesNothing) {
    Make(30);
    money->AddResource(0);
    EXPECT_EQ(money->GetResource(), 30);
    // An add of 0 gives the player a red flash but raises no change event, so listeners are not
    // told of a change that did not happen.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(LabelColor(), ResourceController::RED);
    money->AddResource(5);
    EXPECT_EQ(LabelColor(), ResourceController::GREEN);
    Seconds(0.6);
    EXPECT_EQ(LabelColor(), glm::vec4(1.0f)) << "the label fades back to white";
}

TEST_F(ResourceControllerTest, ChangesInOneFrameMakeOneWriteAndOneDelayedEventWithTheFinalCount) {
    Make(0);
    Frames(1);
    money->AddResource(10);
    money->AddResource(20);
    money->TrySpendResource(5);
    EXPECT_TRUE(delayed.empty()) << "never in the frame of the change";
    // Even the store in memory still has the old count: 10 + 20 - 5 = 25 is held by the counter
    // alone until the next frame.
    EXPECT_EQ(Prefs::GetInt(KEY), 0);
    Frames(1);
    EXPECT_EQ(delayed, std::vector<int>{25});
    EXPECT_EQ(Prefs::GetInt(KEY), 25);

    money->AddResource(1);  // within 0.2 s of the write: it waits for the interval
    Frames(6);              // 0.1 s
    EXPECT_EQ(delayed, std::vector<int>{25});
    EXPECT_EQ(Prefs::GetInt(KEY), 25);
    // 6 + 7 = 13 frames are about 0.217 s, just past the 0.2 s interval, so the held-back write
    // and its event have both happened.
    Frames(7);
    EXPECT_EQ(delayed, (std::vector<int>{25, 26}));
    EXPECT_EQ(Prefs::GetInt(KEY), 26);
}

TEST_F(ResourceControllerTest, APendingChangeReachesTheDiskWhenTheSceneEnds) {
    Make(0);
    money->AddResource(70);  // the throttle has not written it yet
    Object::Destroy(&money->gameObject());
    // The frame lets the destruction take place, and the pending 70 must be committed then, not
    // just put in the store.
    Frames(1);
    EXPECT_EQ(OnDisk(KEY), 70);
}

TEST_F(ResourceControllerTest, APendingChangeReachesTheDiskWhenTheGameQuits) {
    {
        World game;  // the game's own world, torn down as the app does at exit
        GameObject* gameCanvas = UiBuilder::ScreenCanvas("GameCanvas", 0);
        ResourceManager::Build(gameCanvas->transform(), {{0, 1}, {0, 1}, {360, 90}, {220, -80}}, 0);
        ResourceController* m = ResourceManager::Find(ResourceType::Money);
        game.RunFrames(2, test::FRAME);
        // No frame follows this add, so the throttle cannot have written it; only the shutdown
        // path can save the 40.
        m->AddResource(40);
        PreferenceStore::CloseShared();  // the app closes the store before the world goes
    }
    // Checked outside the block, after the world's destructor has run, since the counter may still
    // save during the teardown.
    EXPECT_EQ(OnDisk(KEY), 40);
}

TEST_F(ResourceControllerTest, APauseCommitsAPendingChangeAndTheThrottleStillAnnouncesIt) {
    Make(0);
    Frames(1);
    money->AddResource(15);
    world.ApplicationPauseEvent.Invoke(true);
    // No frame ran between the add and the pause, so the pause itself commits the count without
    // waiting for the throttle.
    EXPECT_EQ(OnDisk(KEY), 15);
    world.ApplicationPauseEvent.Invoke(false);
    Frames(1);
    // Committing early must not use up the announcement: listeners of the delayed event still get
    // 15, and get it once.
    EXPECT_EQ(delayed, std::vector<int>{15});
}

TEST_F(ResourceControllerTest, TheThrottleWritesButOnlyACommitPutsTheCountOnDisk) {
    Make(10);
    money->AddResource(90);
    Frames(1);
    // The count passes through three places: the counter, the store in memory and the file. The
    // throttle takes it to the second, a commit to the third.
    EXPECT_EQ(Prefs::GetInt(KEY), 100);
    EXPECT_EQ(OnDisk(KEY), 10) << "until a commit the store may still drop it";
    // The count and the other key go out in one commit, so a kill cannot leave one on disk without
    // the other. The payout depends on this to avoid being credited twice.
    EXPECT_TRUE(money->CommitWith("kx_creditedResult", 1));
    EXPECT_EQ(OnDisk(KEY), 100);
    EXPECT_EQ(OnDisk("kx_creditedResult"), 1);
    EXPECT_TRUE(money->CommitWith("kx_note", "text"));
    EXPECT_EQ(OnDiskString("kx_note"), "text");
}

TEST_F(ResourceControllerTest, AScatteredAddCountsOnceWhenTheLastCopyArrives) {
    Random::InitState(1);  // the copies' scatter is drawn from the shared stream
    Make(100);
    Frames(1);
    int credited = 0;
    // The callback runs after the count has risen from 100 to 150, so a caller can commit the new
    // total from inside it.
    money->AddScatteredResource(50, glm::vec3(0.0f), 8, [&] {
        ++credited;
        EXPECT_EQ(money->GetResource(), 150) << "after the count rose";
    });
    EXPECT_EQ(IconCopies(), 8);
    int arrivalFlashes = 0;  // frames in which the label jumped to green
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        if (changes.empty()) {
            EXPECT_EQ(Label(), "100") << "the counter keeps its old value until the last-created copy lands";
        }
        // The comparison is exact, so a label already fading back to white is not counted; a frame
        // counts when a landing has just set it to full green.
        arrivalFlashes += LabelColor() == ResourceController::GREEN;
    }
    EXPECT_EQ(changes, std::vector<int>{150});
    EXPECT_EQ(Label(), "150");
    EXPECT_EQ(credited, 1);
    // Copies may land in the same frame, so 8 copies need not give 8 flashes; more than one is
    // enough to show it is not a single final flash.
    EXPECT_GT(arrivalFlashes, 1) << "every copy flashes the counter as it lands, not only the one that counts";
    EXPECT_EQ(IconCopies(), 0) << "every copy is gone";
}

TEST_F(ResourceControllerTest, AScatteredAddOfNoIconsShowsAndAddsNothing) {
    Make(100);
    // The callback does not run either, so a caller that waits for it has to ask for at least one
    // icon.
    for (int icons : {0, -3}) {
        bool credited = false;
        money->AddScatteredResource(50, glm::vec3(0.0f), icons, [&] { credited = true; });
        EXPECT_EQ(IconCopies(), 0);
        Seconds(3.0);
        EXPECT_EQ(money->GetResource(), 100);
        EXPECT_FALSE(credited);
    }
}

TEST_F(ResourceControllerTest, CoinsStillFlyingWhenTheSceneEndsAreNotCounted) {
    Make(100);
    bool credited = false;
    money->AddScatteredResource(50, glm::vec3(0.0f), 5, [&] { credited = true; });
    Seconds(0.3);
    // Ending the scene saves a pending change, but these 50 were never added to the count, so 100
    // stays on disk and the callback is dropped.
    Object::Destroy(&money->gameObject());
    Seconds(2.0);
    EXPECT_FALSE(credited);
    EXPECT_EQ(OnDisk(KEY), 100);
}

TEST_F(ResourceControllerTest, AnAddWithAPositionCountsWhenItsCopyArrivesAndShowsTheAmount) {
    Make(10);
    money->AddResource(25, glm::vec3(0.0f), true);
    // Exactly one copy must exist, as the search below would otherwise keep the last one it met.
    ASSERT_EQ(IconCopies(), 1);
    RichTextLabel* amount = nullptr;
    World::Current().ForEachObject([&](GameObject* o) {
        if (o->name() == "IconCopy") amount = o->GetComponentInChildren<RichTextLabel>();
    });
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), "+25");
    EXPECT_EQ(amount->color(), ResourceController::GREEN);
    // The amount is written on the copy's label; writing it on the original would leave "+25"
    // standing beside the counter.
    EXPECT_EQ(money->resourceIcon->GetComponentInChildren<RichTextLabel>()->text(), "") << "the counter's own icon stays blank";
    Seconds(0.7);
    // The arrival is bracketed: still 10 after 0.7 s, then 10 + 25 = 35 by 0.9 s.
    EXPECT_EQ(money->GetResource(), 10);
    Seconds(0.2);
    EXPECT_EQ(money->GetResource(), 35);
}

TEST_F(ResourceControllerTest, ASpendWithATargetFliesACopyThereAndThenCallsBack) {
    Make(100);
    GameObject* target = GameObject::Create("Target", &canvas->transform());
    target->transform().SetPosition({500.0f, 900.0f, 0.0f});
    Transform* reached = nullptr;
    int calls = 0;
    // 500 is more than the 100 in hand. The callback must stay silent for this refused spend,
    // which the check for 0 calls further down covers too.
    EXPECT_FALSE(money->TrySpendResource(500, &target->transform(), [&](Transform* t) { ++calls, reached = t; }, true));
    EXPECT_EQ(IconCopies(), 0) << "a failed spend shows nothing";
    EXPECT_TRUE(money->TrySpendResource(40, &target->transform(), [&](Transform* t) { ++calls, reached = t; }, true));
    // Unlike an add, a spend is taken at once and not when the copy lands, so the same money
    // cannot be spent again during the flight.
    EXPECT_EQ(money->GetResource(), 60);
    EXPECT_EQ(IconCopies(), 1);
    Seconds(0.6);
    EXPECT_EQ(calls, 0);
    Seconds(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reached, &target->transform());
}

}  // namespace
}  // namespace zemba
