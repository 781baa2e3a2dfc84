// Buy buttons: their states (owned, free, a price, greyed while it cannot be paid), a purchase paid or
// rewarded through a scripted ad answer, its commit with the count, and taps that arrive together.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/RewardedBuyButton.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

// Exercises buy buttons end to end: a currency is built, a button is made on a canvas, taps arrive
// through the UI or directly at the handler, and the tests check the balance, the label, the
// events and the stored preferences. The constant is the preference key under which the bought
// flag is kept, with 1 meaning bought. Currency changes reach the button's look a frame later, so
// tests run frames between an action and a check of its drawing. Rewarded purchases go through a
// scripted ad provider that answers only when the test announces a result.
constexpr const char* ID = "qwertyuiop";

class BuyableButtonTest : public test::EconomyFixture {
protected:
    BuyableButton* Make(BuyableButton::Settings settings, bool withRewarded = false) {
        // Settings without an identifier share ID, so a test needing a second, unsold item must
        // name its own.
        if (settings.identifier.empty()) settings.identifier = ID;
        RewardedBuyButton* r = nullptr;
        // Without withRewarded the button gets a null partner, and the rewarded member keeps
        // whatever an earlier call left in it.
        if (withRewarded) r = rewarded = RewardedBuyButton::Build(canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {300, 0}});
        buy = BuyableButton::Build(canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100}, {0, 0}}, settings, r);
        // Appends to the one shared list, so purchases from several Make calls in a test add up
        // there.
        buy->BoughtEvent.Add([this](BuyableButton*, bool isRewarded) { bought.push_back(isRewarded); });
        Frames(1);  // before its first frame it takes the currency and draws itself
        return buy;
    }
    std::string Label() const { return buy->costText->text(); }
    float LabelAlpha() const { return buy->costText->alpha(); }
    bool Interactable() const { return buy->GetComponent<Button>()->interactable(); }

    // The pointers below do not own their objects; a test that makes several in turn destroys them
    // itself.
    ResourceController* money = nullptr;
    BuyableButton* buy = nullptr;
    RewardedBuyButton* rewarded = nullptr;
    // One entry per BoughtEvent: false for paid or free, true for rewarded. Comparing the whole
    // list checks both the kind of purchase and that it happened once.
    std::vector<bool> bought;
};

TEST_F(BuyableButtonTest, EachStateHasItsLabelItsGreyingAndItsButton) {
    struct Case {
        const char* what;
        BuyableButton::Settings settings;
        // Empty leaves the preference unset, which differs from storing a value other than 1.
        std::optional<int> stored;
        int money;
        const char* label;  // null: the button is hidden
        bool interactable;
        float alpha;
        bool rewardedShown;
    };
    // Being one coin short greys the buy button but leaves the rewarded one on offer, since an ad
    // needs no money. The stored 7 stays for sale: only 1 counts as bought.
    const Case cases[] = {
        {"priced, just affordable", {.cost = 100}, {}, 100, "<sprite index=0> 100", true, 1.0f, true},
        {"priced, one coin short", {.cost = 100}, {}, 99, "<sprite index=0> 100", false, 0.75f, true},
        {"free", {.cost = 0}, {}, 0, "FREE", true, 1.0f, true},
        {"bought earlier", {.cost = 100}, 1, 500, "OWNED", false, 1.0f, false},
        {"owned from the start, nothing stored", {.cost = 100, .startBought = true}, {}, 500, "OWNED", false, 1.0f, false},
        {"owned from the start, hidden", {.cost = 100, .startBought = true, .hideAfterBought = true}, {}, 500, nullptr, false, 1.0f, false},
        {"a stored flag that is not 1", {.cost = 100}, 7, 500, "<sprite index=0> 100", true, 1.0f, true},
    };
    for (const Case& c : cases) {
        // Clears the previous case's flag and currency count before this case stores its own.
        Prefs::DeleteAll();
        // Must happen before Make, whose button takes its state from the stored flag.
        if (c.stored) Prefs::SetInt(ID, *c.stored);
        money = BuildMoney(c.money);
        Make(c.settings, true);
        EXPECT_EQ(buy->gameObject().activeSelf(), c.label != nullptr) << c.what;
        // A hidden button's label and greying are not checked, so those columns mean nothing in
        // that row.
        if (c.label) {
            EXPECT_EQ(Label(), c.label) << c.what;
            EXPECT_EQ(Interactable(), c.interactable) << c.what;
            EXPECT_EQ(LabelAlpha(), c.alpha) << c.what;
        }
        EXPECT_EQ(rewarded->gameObject().activeSelf(), c.rewardedShown) << c.what;
        // An empty optional compares unequal to 1, so an unset flag counts as not bought without a
        // separate test.
        EXPECT_EQ(buy->IsBought(), c.stored == 1 || c.settings.startBought) << c.what;
        // Both buttons and the currency go before the next case, so no old button reacts to the
        // new balance.
        Object::Destroy(&buy->gameObject());
        Object::Destroy(&rewarded->gameObject());
        DestroyMoney();
    }
    // Checked once after the loop: across all the cases only the stored 7 may cause this warning,
    // and only once.
    EXPECT_EQ(LogLines("Preference \"qwertyuiop\"", LogType::Warning),
              std::vector<std::string>{"Preference \"qwertyuiop\" holds 7, not a bought flag; reading it as not bought."});
}

TEST_F(BuyableButtonTest, GreyingFollowsTheCurrencysDelayedChange) {
    money = BuildMoney(99);
    Make({.cost = 100});
    EXPECT_FALSE(Interactable());
    EXPECT_FALSE(buy->CanAfford());
    money->AddResource(1);
    EXPECT_FALSE(Interactable()) << "redrawn after the write, not at the change";
    Frames(1);
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(LabelAlpha(), 1.0f);
    // CanAfford now agrees with the drawn state: 99 plus 1 just meets the price of 100.
    EXPECT_TRUE(buy->CanAfford());
}

TEST_F(BuyableButtonTest, APaidBuyChargesOnceAndCommitsTheFlagWithTheCount) {
    money = BuildMoney(300);
    Make({.cost = 120});
    int stateChanges = 0;
    buy->StateChangedEvent.Add([&] { ++stateChanges; });
    ASSERT_TRUE(Tap(*buy));
    // The result is ignored because it does not matter whether the click is refused by the UI or
    // by the button, only that nothing is charged.
    Tap(*buy);           // a second click in the same frame
    buy->OnBuyTapped();  // a click delivered twice
    Frames(1);
    buy->OnBuyTapped();  // and one in the next frame
    // 300 - 120 = 180. A second charge would leave 60, so the balance shows that the repeats were
    // ignored.
    EXPECT_EQ(money->GetResource(), 180);
    EXPECT_EQ(bought, std::vector<bool>{false});
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(Haptics::Count(HapticImpact::Heavy), 1);
    EXPECT_EQ(Label(), "OWNED");
    EXPECT_FALSE(Interactable());
    EXPECT_FALSE(buy->CanAfford());
    EXPECT_EQ(OnDisk(ID), 1);
    EXPECT_EQ(OnDisk("n_Money_count"), 180) << "the spend is on disk with the flag";
}

TEST_F(BuyableButtonTest, AFreeItemIsTakenWithoutASpend) {
    money = BuildMoney(40);
    Make({.cost = 0});
    ASSERT_TRUE(Tap(*buy));
    EXPECT_EQ(money->GetResource(), 40);
    EXPECT_EQ(bought, std::vector<bool>{false});
    EXPECT_EQ(OnDisk(ID), 1);
    // A free item must skip the spend altogether; asking the currency for a spend of 0 could show
    // up as a warning here.
    EXPECT_TRUE(LogLines("A spend", LogType::Warning).empty());
}

TEST_F(BuyableButtonTest, AShortTapDoesNothing) {
    money = BuildMoney(50);
    Make({.cost = 120});
    // Calls the handler directly, past the greyed button, so the handler itself has to refuse when
    // the balance is 50 and the price 120.
    buy->OnBuyTapped();
    EXPECT_EQ(money->GetResource(), 50);
    EXPECT_FALSE(buy->IsBought());
    // No flag was written: -1 stands for a key that is not on disk.
    EXPECT_EQ(OnDisk(ID), -1);
}

TEST_F(BuyableButtonTest, SetCostChangesAnItemForSaleButNotABoughtOne) {
    money = BuildMoney(500);
    Make({.cost = 100});
    buy->SetCost(250);
    EXPECT_EQ(Label(), "<sprite index=0> 250");
    buy->OnBuyTapped();
    // Once bought, the price is frozen at the 250 paid, so neither the cost nor the "OWNED" label
    // may change.
    buy->SetCost(10);
    EXPECT_EQ(buy->cost, 250);
    EXPECT_EQ(Label(), "OWNED");
    EXPECT_EQ(money->GetResource(), 250);
}

TEST_F(BuyableButtonTest, HideAfterBoughtDeactivatesTheButtonOnPurchase) {
    money = BuildMoney(500);
    Make({.cost = 100, .hideAfterBought = true});
    buy->OnBuyTapped();
    EXPECT_FALSE(buy->gameObject().activeSelf());
    // The event must still reach its listeners although the purchase deactivates the button.
    EXPECT_EQ(bought, std::vector<bool>{false});
}

TEST_F(BuyableButtonTest, AWatchedAdBuysWithoutPayingAndAFailedOneLeavesItForSale) {
    test::ScriptedProvider* ads = BuildAds();
    // Too little for the price of 100, so a purchase can only come from the ad.
    money = BuildMoney(20);
    Make({.cost = 100}, true);
    ASSERT_TRUE(Tap(*rewarded));
    EXPECT_EQ(ads->requests, std::vector<AdType>{AdType::Rewarded});
    // A failed ad must leave the item for sale and the rewarded button usable, since the second
    // half taps it again.
    ads->Announce(AdType::Rewarded, AdResult::Fail);
    Frames(2);
    EXPECT_FALSE(buy->IsBought());
    EXPECT_TRUE(rewarded->gameObject().activeSelf()) << "still available";

    ASSERT_TRUE(Tap(*rewarded));
    ads->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    EXPECT_TRUE(buy->IsBought());
    EXPECT_EQ(bought, std::vector<bool>{true});
    EXPECT_EQ(money->GetResource(), 20) << "a rewarded buy costs nothing";
    EXPECT_FALSE(rewarded->gameObject().activeSelf());
    EXPECT_EQ(Label(), "OWNED");
    EXPECT_EQ(OnDisk(ID), 1);
}

TEST_F(BuyableButtonTest, RewardedTapsTogetherAskForOneAdAndGrantOnce) {
    money = BuildMoney(0);
    Make({.cost = 100}, true);
    // With no ads manager every request succeeds at once: the harshest case for repeats.
    rewarded->OnTapped();
    rewarded->OnTapped();
    Frames(1);
    rewarded->OnTapped();
    // Three taps, two of them in one frame, still give a single grant.
    EXPECT_EQ(bought, std::vector<bool>{true});

    test::ScriptedProvider* ads = BuildAds();
    BuyableButton* first = buy;
    // Needs a new identifier because the first item is already stored as bought. From here buy and
    // rewarded point to the new pair, while the first button stays alive.
    Make({.identifier = "asdfghjklz", .cost = 100}, true);
    ASSERT_NE(first, buy);
    rewarded->OnTapped();
    Frames(1);
    rewarded->OnTapped();
    Frames(3);
    rewarded->OnTapped();  // the ad is still on screen
    // Taps in the same frame, one frame later and several frames later all fold into the first
    // request while its answer is outstanding.
    EXPECT_EQ(ads->requests.size(), 1u);
    ads->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    // The first entry comes from the item granted without an ads manager, the second from this
    // one.
    EXPECT_EQ(bought, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace zemba
