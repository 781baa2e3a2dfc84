// Every rewarded offer in the game pays exactly once per rewarded ad that was watched, whatever order
// the ad-mediation SDK answers in: the respawn, the double payout, a rewarded buy, a stat upgrade's
// rewarded path and the currency bonus, each behind the real chain (AdsManager -> mediation provider
// -> a scripted SDK whose events the test raises before or after the manager's update or between
// frames). Also a provider that announces a result twice, a failed display, an ad not ready, double
// taps and a tap made from inside the grant. Every tap on an open offer reaches the SDK (no offer is
// left waiting for an answer that never comes), every request is answered once, and a failure pays
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/ui/Button.h"
#include "game/battle/ArenaInitializer.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleFlowUi.h"
#include "game/battle/BattleResultsManager.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/RewardedBuyButton.h"
#include "game/garage/UpgradeButton.h"
#include "game/monetization/MediationAdIntegrationProvider.h"
#include "tests/game/battle/BattleFlowFixture.h"
#include "tests/game/monetization/ScriptedAdMediationSdk.h"

namespace zemba {
namespace {

using test::ScriptedAdMediationSdk;

constexpr float TIMEOUT = 0.5f;  // the reward confirmation's wait after the close: 30 frames
constexpr int SETTLE_FRAMES = 90;  // every scripted answer and the timeout are over by then
constexpr std::int64_t NOW = 639'028'224'000'000'000;  // 2026-01-01, pinned for the bonus' cooldown

// How one show is answered. The last two bypass the SDK: a provider that announces twice.
enum class Order {
    RewardThenClose,
    CloseThenRewardInTime,
    CloseWithoutReward,
    CloseThenRewardTooLate,
    DisplayFails,
    DisplayFailsThenCloses,
    RewardAndCloseTwice,
    NotReady,
    AnnouncedSuccessTwice,
    AnnouncedFailThenSuccess,
};
constexpr Order ORDERS[] = {Order::RewardThenClose,        Order::CloseThenRewardInTime, Order::CloseWithoutReward,
                            Order::CloseThenRewardTooLate, Order::DisplayFails,          Order::DisplayFailsThenCloses,
                            Order::RewardAndCloseTwice,    Order::NotReady,              Order::AnnouncedSuccessTwice,
                            Order::AnnouncedFailThenSuccess};

bool Pays(Order o) {
    return o == Order::RewardThenClose || o == Order::CloseThenRewardInTime || o == Order::RewardAndCloseTwice ||
           o == Order::AnnouncedSuccessTwice;
}

enum class Moment { BeforeManagerUpdate, AfterManagerUpdate, BetweenFrames };

struct Step {
    std::uint64_t frame;
    Moment moment;
    std::function<void()> raise;
};

class StepRunner : public Component {
public:
    std::function<void()> onUpdate;
    void Update() override { onUpdate(); }
};

// One offer of the game, as a player meets it.
struct Offer {
    std::function<bool()> open;   // can be taken now
    std::function<void()> tap;
    std::function<int()> grants;  // rewards paid so far
    int capacity = 1'000;         // the most it ever pays
    // Raised inside a grant, where a player's second tap could land; empty when the offer has no hook.
    std::function<void(std::function<void()>)> onGrant;
};

// The chain and the script in the current world.
class Chain {
public:
    explicit Chain(ScriptedAdMediationSdk& scripted, std::uint32_t seed) : sdk(scripted), rng(seed) {
        CreationBatch batch;
        GameObject::Create("Early")->AddComponent<StepRunner>()->onUpdate = [this] { RaiseDue(Moment::BeforeManagerUpdate); };
        GameObject* go = GameObject::Create("AdsManager");
        provider = go->AddComponent<MediationAdIntegrationProvider>();
        provider->sdk = &sdk;
        provider->rewardedTimeoutDuration = TIMEOUT;
        go->AddComponent<AdsManager>()->minimumInterstitialDelay = 0.0f;
        GameObject::Create("Late")->AddComponent<StepRunner>()->onUpdate = [this] { RaiseDue(Moment::AfterManagerUpdate); };
    }
    void Start() {
        provider->StartSDK();
        sdk.SdkInitializedEvent.Invoke(true);
    }

    // Scripts the answer to the show just made, from the next frame on.
    void Script(Order order) {
        const std::uint64_t now = Time::frameCount();
        const std::uint64_t a = 1 + Pick(6);
        auto at = [&](std::uint64_t offset, std::function<void()> raise) {
            steps.push_back({now + offset, static_cast<Moment>(Pick(3)), std::move(raise)});
        };
        ScriptedAdMediationSdk& s = sdk;
        MediationAdIntegrationProvider* p = provider;
        switch (order) {
            case Order::RewardThenClose:
                at(a, [&s] { s.Raise(s.RewardReceivedEvent); });
                at(a + Pick(4), [&s] { s.Raise(s.RewardedHiddenEvent); });
                break;
            case Order::CloseThenRewardInTime:
                at(a, [&s] { s.Raise(s.RewardedHiddenEvent); });
                at(a + Pick(20), [&s] { s.Raise(s.RewardReceivedEvent); });
                break;
            case Order::CloseWithoutReward: at(a, [&s] { s.Raise(s.RewardedHiddenEvent); }); break;
            case Order::CloseThenRewardTooLate:
                at(a, [&s] { s.Raise(s.RewardedHiddenEvent); });
                at(a + 40 + Pick(20), [&s] { s.Raise(s.RewardReceivedEvent); });
                break;
            case Order::DisplayFails: at(a, [&s] { s.RaiseFailure(s.RewardedDisplayFailedEvent); }); break;
            case Order::DisplayFailsThenCloses:
                at(a, [&s] { s.RaiseFailure(s.RewardedDisplayFailedEvent); });
                at(a + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
                break;
            case Order::RewardAndCloseTwice:
                at(a, [&s] { s.Raise(s.RewardReceivedEvent); });
                at(a + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
                at(a + Pick(3), [&s] { s.Raise(s.RewardReceivedEvent); });
                at(a + 3 + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
                break;
            // The SDK's close comes after, so the provider's own (late) answer reaches no request.
            case Order::AnnouncedSuccessTwice:
                at(a, [p] { p->AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Success); });
                at(a + Pick(2), [p] { p->AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Success); });
                at(a + 2, [&s] { s.Raise(s.RewardedHiddenEvent); });
                break;
            case Order::AnnouncedFailThenSuccess:
                at(a, [p] { p->AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Fail); });
                at(a, [p] { p->AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Success); });
                at(a + 2, [&s] { s.Raise(s.RewardReceivedEvent); });
                at(a + 2, [&s] { s.Raise(s.RewardedHiddenEvent); });
                break;
            case Order::NotReady: break;
        }
        std::stable_sort(steps.begin(), steps.end(), [](const Step& x, const Step& y) { return x.frame < y.frame; });
    }
    // Raises every scripted step still waiting (a late confirmation nobody listens to any more).
    void Flush() {
        while (!steps.empty()) {
            std::function<void()> raise = std::move(steps.front().raise);
            steps.pop_front();
            raise();
        }
    }
    void RaiseDue(Moment moment) {
        const std::uint64_t now = Time::frameCount();
        while (!steps.empty() && steps.front().frame <= now && steps.front().moment == moment) {
            std::function<void()> raise = std::move(steps.front().raise);
            steps.pop_front();
            raise();
        }
    }
    std::uint32_t Pick(std::uint32_t n) { return rng() % n; }

    ScriptedAdMediationSdk& sdk;
    MediationAdIntegrationProvider* provider = nullptr;
    std::mt19937 rng;

private:
    std::deque<Step> steps;
};

// A world with one offer in it, its chain started.
class Case : public test::BattleFlowFixture {
public:
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            chain->RaiseDue(Moment::BetweenFrames);
            Frames(1);
        }
    }
    int HandledLines() const {
        int n = 0;
        for (const std::string& line : log.Lines(LogType::Info)) n += line == "AdsIntegration | Ad result handled: Rewarded, Success" ||
                                                                      line == "AdsIntegration | Ad result handled: Rewarded, Fail";
        return n;
    }
    std::unique_ptr<Chain> chain;
    Offer offer;
};

using OfferBuilder = std::function<void(Case&)>;

void Respawn(Case& c) {
    BattleFlowManager* flow = BattleFlowUi::RespawnPanel(c.canvas->transform());
    VehicleUnit* player = c.StandInCar("Player", true);
    c.StandInCar("Opponent");
    c.Frames(1);
    c.game->StartGame();
    test::BattleFlowFixture::Wreck(player);
    c.RealSeconds(2.0);
    c.offer.open = [flow] { return flow->IsOfferingRespawn(); };
    c.offer.tap = [flow] { flow->respawnButton->onClick.Invoke(); };
    c.offer.grants = [&c] { return static_cast<int>(c.AnalyticsEvents("respawned:").size()); };
    c.offer.capacity = 1;
}

void DoublePayout(Case& c) {
    ArenaInitializer* arena = GameObject::Create("Arena")->AddComponent<ArenaInitializer>();
    arena->SetEnabled(false);  // holds the battle's configuration; no cars here
    arena->config.levelData.winPayout.limits = {120, 121};
    BattleResultsManager* results = BattleFlowUi::ResultsScreen(c.canvas->transform(), false);
    c.Frames(1);
    c.game->StartGame();
    c.game->EndGame(true);
    c.RealSeconds(2.0);
    c.offer.open = [results] { return results->claimButtonRect->gameObject().activeSelf(); };
    c.offer.tap = [results] { results->claimButtonRect->GetComponent<Button>()->onClick.Invoke(); };
    c.offer.grants = [&c] {
        const std::string saved = test::ReadBytes(c.folder / "lastLevelResult.zemba");
        if (saved.find("\"currencyGain\":120}") != std::string::npos) return 0;
        if (saved.find("\"currencyGain\":240}") != std::string::npos) return 1;
        return 1'000;  // doubled twice, or lost
    };
    c.offer.capacity = 1;
}

void RewardedBuy(Case& c) {
    RewardedBuyButton* button = RewardedBuyButton::Build(c.canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 150}, {0, 0}});
    auto claims = std::make_shared<int>(0);
    auto hook = std::make_shared<std::function<void()>>();
    button->RewardClaimedEvent.Add([claims, hook](RewardedBuyButton*) {
        ++*claims;
        if (*hook) (*hook)();
    });
    c.Frames(1);
    c.offer.open = [] { return true; };
    c.offer.tap = [button] { button->OnTapped(); };
    c.offer.grants = [claims] { return *claims; };
    c.offer.onGrant = [hook](std::function<void()> f) { *hook = std::move(f); };
}

void StatUpgrade(Case& c) {
    ResourceManager::Build(c.canvas->transform(), {{0, 1}, {0, 1}, {360, 90}, {220, -80}}, 0);
    GameObject* root = UiBuilder::Rect("Upgrades", c.canvas->transform(), RectLayout::Stretch());
    UpgradeButton* upgrade = UpgradeButton::Build(root->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 0}},
                                                  UpgradeType::Speed, {100, 200, 300, 400, 500, 600, 700, 800});
    auto hook = std::make_shared<std::function<void()>>();
    upgrade->UpgradeLeveledUpEvent.Add([hook](int) {
        if (*hook) (*hook)();
    });
    c.Frames(2);
    RewardedBuyButton* rewarded = upgrade->rewardedButton.Get();
    c.offer.open = [upgrade] { return upgrade->GetUpgradeLevel() < upgrade->MaxLevel(); };
    c.offer.tap = [rewarded] { rewarded->OnTapped(); };
    c.offer.grants = [upgrade] { return upgrade->GetUpgradeLevel(); };
    c.offer.capacity = upgrade->MaxLevel();
    c.offer.onGrant = [hook](std::function<void()> f) { *hook = std::move(f); };
}

void CurrencyBonus(Case& c) {
    ResourceManager::Build(c.canvas->transform(), {{0, 1}, {0, 1}, {360, 90}, {220, -80}}, 0);
    CurrencyRewarder* bonus = CurrencyRewarder::Build(c.canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 160}, {0, 0}},
                                                      CurrencyBonusSettings{}, {0, 0, 0});
    c.Frames(1);
    c.offer.open = [bonus] { return bonus->RemainingSeconds() <= 0.0; };
    c.offer.tap = [bonus] { bonus->OnClaimTapped(); };
    c.offer.grants = [&c] { return static_cast<int>(c.AnalyticsEvents("currencyClaimed:").size()); };
    c.offer.capacity = 1;  // then it cools down
}

const struct {
    const char* name;
    OfferBuilder build;
} OFFERS[] = {{"respawn", Respawn},
              {"double payout", DoublePayout},
              {"rewarded buy", RewardedBuy},
              {"stat upgrade", StatUpgrade},
              {"currency bonus", CurrencyBonus}};

// Taps the offer `taps` times (while it is open), each answered in an order drawn from `seed`.
void PlayOffer(const OfferBuilder& build, std::uint32_t seed, int taps, const std::vector<Order>& fixedOrders = {}) {
    WallClock::SetFixedNow(NOW);
    ScriptedAdMediationSdk sdk;  // outlives the world, as the platform's SDK does
    {
        Case c;
        c.chain = std::make_unique<Chain>(sdk, seed);
        c.Frames(1);
        c.chain->Start();
        build(c);
        Chain& chain = *c.chain;
        int expected = 0, requests = 0;
        int nestedTaps = 0;
        if (c.offer.onGrant)
            c.offer.onGrant([&] {
                if (chain.Pick(2) == 0) return;
                ++nestedTaps;
                c.offer.tap();  // from inside the grant: refused, and pays nothing
            });
        for (int i = 0; i < taps && c.offer.open(); ++i) {
            const Order order = i < static_cast<int>(fixedOrders.size()) ? fixedOrders[static_cast<std::size_t>(i)]
                                                                         : ORDERS[chain.Pick(std::size(ORDERS))];
            SCOPED_TRACE("tap " + std::to_string(i) + ", order " + std::to_string(static_cast<int>(order)));
            sdk.rewardedReady = order != Order::NotReady;
            const std::size_t shows = sdk.shows.size();
            const int grantsBefore = c.offer.grants();
            c.offer.tap();
            if (chain.Pick(3) == 0) c.offer.tap();  // a double tap: the same request
            ++requests;
            EXPECT_EQ(sdk.shows.size(), shows + (order == Order::NotReady ? 0u : 1u)) << "the offer asked for one show";
            if (sdk.shows.size() > shows) chain.Script(order);
            if (Pays(order) && grantsBefore < c.offer.capacity) ++expected;
            c.Run(SETTLE_FRAMES);
            chain.Flush();
            c.Run(2);
            EXPECT_EQ(c.offer.grants(), expected);
        }
        EXPECT_EQ(c.HandledLines(), requests) << "one answer per request (" << nestedTaps << " taps inside a grant)";
    }
    WallClock::SetFixedNow(0);
}

TEST(RewardedCallersTest, EachOrderPaysOnlyAWatchedAdOnEveryOffer) {
    for (const auto& offer : OFFERS) {
        for (Order order : ORDERS) {
            SCOPED_TRACE(std::string(offer.name) + ", order " + std::to_string(static_cast<int>(order)));
            // The order first, then a watched ad: a failure must leave the offer open and answerable.
            PlayOffer(offer.build, 3, 2, {order, Order::RewardThenClose});
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(RewardedCallersTest, RandomAnswerOrdersFromManySeedsPayOncePerWatchedAd) {
    for (const auto& offer : OFFERS) {
        for (std::uint32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(offer.name) + ", seed " + std::to_string(seed));
            PlayOffer(offer.build, seed, 6);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace zemba
