// The entry scene's ads, analytics and remote-config objects: kept alive into the garage and working
// there, and not doubled when the entry scene is loaded again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/monetization/AdTestIntegration.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/Analytics.h"
#include "game/monetization/RemoteConfigManager.h"
#include "game/scenes/EntryScene.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

class MonetizationObjectsTest : public test::MonetizationFixture {
protected:
    // Scene 0 is built by the game's own entry scene builder, while scene 1 is a bare garage with
    // one object. Managers found there must have survived the scene change, because the garage
    // creates none.
    MonetizationObjectsTest() {
        SceneManager::Register(0, "EntryScene", BuildEntryScene);
        SceneManager::Register(1, "Garage", [] { GameObject::Create("GarageThing"); });
    }
    // Returns true on the first frame in which the wanted scene is active, or false after 300
    // frames, which is 5 s. Joining the worker before each frame keeps the remote-config check
    // from depending on thread timing.
    bool RunUntilScene(int index) {
        for (int f = 0; f < 300; ++f) {
            services.RemoteConfig().JoinDependencyWorker();
            Frames(1);
            if (SceneManager::GetActiveScene().buildIndex == index) return true;
        }
        return false;
    }
};

TEST_F(MonetizationObjectsTest, TheManagersLiveOnInTheGarageAndShowTheStandInAd) {
    world.LoadFirstScene(0);
    // Nothing here asks for scene 1: the entry scene moves on by itself. The test stops if it does
    // not, since the steps below rely on the managers.
    ASSERT_TRUE(RunUntilScene(1));
    Frames(5);
    ASSERT_TRUE(Analytics::HasInstance() && RemoteConfigManager::HasInstance() && AdsManager::HasInstance() &&
                AdsEventManager::HasInstance());
    EXPECT_EQ(LogLines("(Analytics) SDK Init complete.").size(), 1u);
    EXPECT_TRUE(RemoteConfigManager::instance()->remoteConfigInitialized);
    // The test writes no remote file, so this is the remote-config default, taken over by the ads
    // manager.
    EXPECT_FLOAT_EQ(AdsManager::instance()->minimumInterstitialDelay, 240.0f);

    StandInAdScreen* screen = AdsManager::instance()->GetComponent<AdTestIntegration>()->screen.Get();
    ASSERT_NE(screen, nullptr);
    Lines got;
    AdsManager::ShowAd(AdType::Rewarded, [&](AdResult r) { got.push_back(std::string(ToString(r))); });
    // The screen is checked after a frame has run, and the request stays open until the ad is
    // finished below.
    Frames(1);
    EXPECT_TRUE(screen->IsShowing());
    // Ends the ad without waiting for it to play out. The answer still needs the following frame,
    // because the manager delivers it in its update.
    screen->FinishNow();
    Frames(1);
    EXPECT_EQ(got, Lines{"Success"});
    const Lines records = AnalyticsRecords();
    // The file also holds other records, such as the app activation, so the line is counted and
    // not looked for at a fixed place. Exactly one means the result was reported, and not twice.
    EXPECT_EQ(std::count(records.begin(), records.end(), "gameAnalytics designEvent adResult:Rewarded:Success {}"), 1);
}

TEST_F(MonetizationObjectsTest, LoadingTheEntrySceneAgainKeepsTheFirstManagers) {
    world.LoadFirstScene(0);
    ASSERT_TRUE(RunUntilScene(1));
    // The addresses are kept so that the later checks can tell the first managers from copies that
    // took their place.
    const Analytics* analytics = Analytics::instance();
    const AdsManager* ads = AdsManager::instance();
    const RemoteConfigManager* remote = RemoteConfigManager::instance();
    SceneManager::LoadScene(0);
    // The frames let the scene be built again and its surplus copies remove themselves.
    Frames(3);
    EXPECT_EQ(LogLines("(Analytics) Duplicate", LogType::Warning),
              Lines{"(Analytics) Duplicate Analytics object. Are you loading EntryScene twice?"});
    EXPECT_EQ(Analytics::instance(), analytics);
    EXPECT_EQ(AdsManager::instance(), ads);
    EXPECT_EQ(RemoteConfigManager::instance(), remote);
    // The instance check above would also pass with an idle second copy still in the world, so the
    // objects themselves are counted.
    EXPECT_EQ(GameObject::FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<StandInAdScreen>(true).size(), 1u);
}

}  // namespace
}  // namespace zemba
