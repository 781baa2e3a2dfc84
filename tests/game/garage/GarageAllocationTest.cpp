// The economy's per-frame work takes no heap memory once the garage is up: the currency throttle, the
// bonus button counting down (its label changing every second) or pulsing while ready, the buy and
// upgrade buttons and the part readouts (counted by support/CountingAllocator).
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/StatsDisplayers.h"
#include "game/garage/UpgradeButton.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeProgressIndicator.h"
#include "support/CountingAllocator.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// One test builds a small garage in its own World, lets it settle, and then counts heap
// allocations over two stretches of 120 frames: first with the bonus ready, then with it counting
// down. Building and start-up stay outside the counted stretches, so only the repeated per-frame
// work must come to zero. The wall clock and the preference folder are global settings, pinned
// before the World exists and put back after it is gone.
constexpr std::int64_t NOW = 639'028'224'000'000'000;
constexpr double FRAME = 1.0 / 60.0;

// Gives the stats displayers a fixed set of parts to read and ignores changes, so no car has to be
// built for the readouts.
class Preview : public Component, public IPartPreview {
public:
    PartChoice PreviewedParts() const override {
        return {ChassisType::ChassisB, BumperType::BumperC, TireType::TireD, TurretType::MachineGun};
    }
    void SetPreviewedParts(const PartChoice&) override {}
    void RebuildPreview(bool) override {}
};

TEST(GarageAllocation, AnIdleGarageAllocatesNothingPerFrame) {
    test::TempFolder folder;
    PreferenceStore::UseFolder(folder.path);
    WallClock::SetFixedNow(NOW);
    {
        // The inner block destroys the World, and its components with it, before the clock and the
        // preference folder are reset below.
        World world;
        Screen::SetSize(1080, 1920);
        Transform& canvas = UiBuilder::ScreenCanvas("Canvas", 0)->transform();
        ResourceManager::Build(canvas, {{0, 1}, {0, 1}, {360, 90}, {220, -80}}, 500);
        BuyableButton::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100}, {0, 0}}, {.identifier = "abcdefghij", .cost = 100});
        CurrencyRewarder* bonus = CurrencyRewarder::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 160}, {0, 300}}, {}, {0, 0, 0});
        GameObject* upgrades = UiBuilder::Rect("Upgrades", canvas, RectLayout::Stretch());
        {
            CreationBatch batch;
            upgrades->AddComponent<UpgradeManager>();
            UpgradeButton::Build(upgrades->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, -300}}, UpgradeType::Speed, {100, 200});
            UpgradeProgressIndicator::Build(upgrades->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, -400}}, UpgradeType::Speed, 5);
        }
        Preview* preview = GameObject::Create("Preview")->AddComponent<Preview>();
        ChassisStatsDisplayer::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 600}}, 0, preview);
        BumperStatsDisplayer::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 600}}, 1, preview);
        TireStatsDisplayer::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 600}}, 2, preview);
        // Warm-up: whatever the components allocate once in their first frames happens here,
        // before counting starts.
        world.RunFrames(30, FRAME);

        // Ready: the bonus pulses.
        ASSERT_TRUE(bonus->IsReady());
        // 120 frames are 2 s of game time, more than one full pulse, which at sin(4t) takes about
        // 1.57 s.
        EXPECT_EQ(CountingAllocator::During([&] { world.RunFrames(120, FRAME); }), 0u);

        // Cooling down, a second of wall-clock time a frame: the countdown label changes every frame.
        Prefs::SetString(CurrencyRewarder::lastRewardedKey, WallClock::Format(NOW + 600 * WallClock::TICKS_PER_SECOND));
        {
            CreationBatch batch;
            // A new bonus is built to pick up the claim time just stored, and the pointer moves on
            // to it. It gets two frames to start before the counted stretch.
            bonus = CurrencyRewarder::Build(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 160}, {0, 300}}, {}, {0, 0, 0});
        }
        world.RunFrames(2, FRAME);
        ASSERT_FALSE(bonus->IsReady());
        std::int64_t now = NOW;
        EXPECT_EQ(CountingAllocator::During([&] {
                      for (int i = 0; i < 120; ++i) {
                          now += WallClock::TICKS_PER_SECOND;
                          // The clock moves before the frame, so each frame sees a new second. At
                          // the real pace of 60 frames a second, 120 frames would change the label
                          // only about twice.
                          WallClock::SetFixedNow(now);
                          world.Frame(FRAME);
                      }
                  }),
                  0u);
    }
    WallClock::SetFixedNow(0);
    // Done while the temporary folder still exists, as it is a local of the test and goes out of
    // scope only at the end.
    PreferenceStore::UseFolder({});
}

}  // namespace
}  // namespace zemba
