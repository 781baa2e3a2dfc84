// The ads event manager: each provider announcement becomes "adResult:{type}:{result}" in the next
// update, and the installation's first rewarded grant is sent once, whichever grant comes first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/Analytics.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

// The scripted provider sits on the same object as the manager under test, so a test can announce
// results directly and then read the log for what was sent on.
class AdsEventManagerTest : public test::MonetizationFixture {
protected:
    AdsEventManagerTest() {
        GameObject::Create("Analytics")->AddComponent<Analytics>();
        GameObject* ads = GameObject::Create("AdsManager");
        provider = ads->AddComponent<test::ScriptedProvider>();
        ads->AddComponent<AdsEventManager>();
    }
    Lines Events(std::string_view prefix) const { return LogLines("(Analytics) " + std::string(prefix)); }

    test::ScriptedProvider* provider = nullptr;
};

TEST_F(AdsEventManagerTest, EveryAnnouncementIsSentInTheNextUpdateInArrivalOrder) {
    provider->Announce(AdType::Rewarded, AdResult::Success);
    provider->Announce(AdType::Interstitial, AdResult::Fail);
    EXPECT_TRUE(Events("adResult").empty()) << "sent inside the provider's announcement";
    Frames(1);
    EXPECT_EQ(Events("adResult"), (Lines{"(Analytics) adResult:Rewarded:Success", "(Analytics) adResult:Interstitial:Fail"}));
    const Lines records = AnalyticsRecords();
    EXPECT_EQ(std::count(records.begin(), records.end(), "cloudAnalytics event adResult:Interstitial:Fail {}"), 1);
    // Further updates with no new announcement must add nothing, so whatever was waiting is
    // cleared once it is sent.
    Frames(2);
    EXPECT_EQ(Events("adResult").size(), 2u) << "each announcement once";
}

TEST_F(AdsEventManagerTest, TheFirstRewardedGrantIsSentOncePerInstallationWhicheverComesFirst) {
    const std::string grants[] = {"currencyClaimed", "respawned", "doubleCurrencyClaimed", "partUpgraded:Armor"};
    // This value turns up as the third part of the expected event, before the count of whole ten
    // seconds.
    Prefs::SetInt("kx_nextBattleKey", 3);
    Frames(930);  // 15.5 s of game time: "1" whole ten seconds
    for (std::size_t first = 0; first < std::size(grants); ++first) {
        SCOPED_TRACE(grants[first]);
        // Deleting the mark makes each round a new installation, and clearing the log drops the
        // lines of the round before.
        Prefs::DeleteKey(AdsEventManager::firstRewardedSentKey);
        Debug::Clear();
        // Each round registers all four grants, starting from a different one. With first = 2 the
        // order is 2, 3, 0, 1, and only grant 2 may be sent.
        for (std::size_t i = 0; i < std::size(grants); ++i) AdsEventManager::RegisterFirstRewarded(grants[(first + i) % 4]);
        EXPECT_EQ(Events("firstRewarded"), Lines{"(Analytics) firstRewarded:" + grants[first] + ":3:1"});
        EXPECT_EQ(Prefs::GetInt(AdsEventManager::firstRewardedSentKey), 1);
    }
}

TEST_F(AdsEventManagerTest, TheFirstRewardedMarkOutlivesTheRun) {
    AdsEventManager::RegisterFirstRewarded("respawned");
    PreferenceStore::CloseShared();  // as the game does at exit; the next run reopens the same file
    {
        World nextRun;
        Debug::Clear();
        // A different kind of grant is used here because the mark counts for the whole
        // installation, not for each kind.
        AdsEventManager::RegisterFirstRewarded("currencyClaimed");
        EXPECT_TRUE(LogLines("(Analytics").empty());
    }
}

}  // namespace
}  // namespace zemba
