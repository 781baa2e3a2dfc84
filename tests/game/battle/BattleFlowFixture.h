// Shared pieces of the battle-flow tests: a world whose saves and preferences live in a fresh folder,
// the engine log captured, a level manager and battle registry, a screen canvas for the flow's UI, and
// stand-in cars (a hit-point unit behind a damage receiver; the player's carries the player driver).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/UiBuilder.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/IAdsIntegrationProvider.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba::test {

inline constexpr double FRAME = 1.0 / 60.0;

// An ad provider that answers every request at once with what the test chose.
class AnsweringAdProvider : public Component, public IAdsIntegrationProvider {
public:
    AdResult answer = AdResult::Success;
    std::vector<AdType> requests;
    void ShowAd(AdType adType) override {
        requests.push_back(adType);
        AdFinishedEvent_ThreadUnsafe.Invoke(adType, answer);
    }
    void SetBanner(bool) override {}
};

// Public, so that a table of cases can build one battle per case in its own world.
class BattleFlowFixture : public ::testing::Test {
public:
    BattleFlowFixture() { PreferenceStore::UseFolder(folder.path); }
    ~BattleFlowFixture() override { PreferenceStore::UseFolder({}); }

    void Frames(int count) { world.RunFrames(count, FRAME); }
    // Frames until `seconds` of real time have passed.
    void RealSeconds(double seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5)); }

    VehicleUnit* StandInCar(const std::string& name, bool player = false, float health = 100.0f) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<CollisionDamageReceiver>();
        auto* unit = go->AddComponent<VehicleUnit>();
        if (player) go->AddComponent<PlayerVehicleDriver>()->SetEnabled(false);
        unit->Initialize(health);
        return unit;
    }
    static void Wreck(VehicleUnit* unit) {
        CollisionDamage hit;
        hit.damage = 1.0e6f;
        unit->GetComponent<CollisionDamageReceiver>()->TakeDamage(hit);
    }

    // The events handed to analytics, in order (analytics itself is not running in these worlds).
    std::vector<std::string> AnalyticsEvents(std::string_view prefix) const {
        static constexpr std::string_view LOGGED = "(Analytics - Not Initialized) ";
        std::vector<std::string> out;
        for (const std::string& line : log.Lines(LogType::Info))
            if (line.starts_with(LOGGED) && std::string_view(line).substr(LOGGED.size()).starts_with(prefix))
                out.push_back(line.substr(LOGGED.size()));
        return out;
    }

    // An ads manager whose ads all answer `answer` (without one, every ad succeeds at once).
    AnsweringAdProvider* InstallAds(AdResult answer) {
        CreationBatch batch;
        GameObject* go = GameObject::Create("AdsManager");
        auto* provider = go->AddComponent<AnsweringAdProvider>();
        provider->answer = answer;
        go->AddComponent<AdsManager>()->minimumInterstitialDelay = 0.0f;
        return provider;
    }

    void TestBody() override {}

    TempFolder folder;
    ScopedDataDir dataDir{folder.path};
    LogCapture log;
    World world;
    GameManager* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    BattleElementsManager* registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
    GameObject* canvas = UiBuilder::ScreenCanvas("BattleCanvas", 10);
};

}  // namespace zemba::test
