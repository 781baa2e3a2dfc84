// Shared pieces of the economy tests: a garage-like world (a screen-space canvas, the UI event system,
// the Money counter) with its preferences in the test's own folder, a pinned wall clock, taps through the
// UI, a scripted ads manager, what is on disk in the preference store, and the analytics events sent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/WallClock.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/ResourceManager.h"
#include "game/monetization/AdsManager.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba::test {

// 2026-01-01 00:00 local time, in ticks.
inline constexpr std::int64_t NOW = 639'028'224'000'000'000;
inline constexpr std::int64_t SECOND = WallClock::TICKS_PER_SECOND;

class EconomyFixture : public MonetizationFixture {
protected:
    EconomyFixture() {
        WallClock::SetFixedNow(NOW);
        Screen::SetSize(1080, 1920);
        Haptics::ResetCounts();
        GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
        canvas = UiBuilder::ScreenCanvas("Canvas", 0);
    }
    ~EconomyFixture() override { WallClock::SetFixedNow(0); }

    // The Money counter under a ResourceManager, as the garage has it.
    ResourceController* BuildMoney(int startingCount = 0) {
        ResourceManager::Build(canvas->transform(), {{0, 1}, {0, 1}, {360, 90}, {220, -80}}, startingCount);
        return ResourceManager::Find(ResourceType::Money);
    }

    // The counter and its manager go, as with the scene.
    void DestroyMoney() {
        if (ResourceManager* manager = ResourceManager::instance()) Object::Destroy(&manager->gameObject());
        Frames(1);
    }

    // An ads manager whose provider answers only when the test says so.
    ScriptedProvider* BuildAds() {
        CreationBatch batch;
        GameObject* go = GameObject::Create("AdsManager");
        ScriptedProvider* provider = go->AddComponent<ScriptedProvider>();
        go->AddComponent<AdsManager>()->minimumInterstitialDelay = 0.0f;
        return provider;
    }

    // A click at the centre of `element` as the UI event system delivers it; false when nothing that
    // takes pointers is there.
    static bool Tap(const Component& element) {
        Canvas::ForceUpdateCanvases();
        std::array<glm::vec2, 4> corners{};
        if (!RectTransform::Require(element.gameObject()).GetScreenCorners(corners)) return false;
        return UiEventSystem::current()->Click((corners[0] + corners[2]) * 0.5f) != nullptr;
    }

    // The int under `key` as committed to disk (what a killed game would find), or `absent`.
    int OnDisk(std::string_view key, int absent = -1) const {
        PreferenceStore reader(folder / PreferenceStore::FILE_NAME);
        return reader.HasKey(key) ? reader.GetInt(key, absent) : absent;
    }
    std::string OnDiskString(std::string_view key) const {
        PreferenceStore reader(folder / PreferenceStore::FILE_NAME);
        return reader.GetString(key, "<absent>");
    }

    // The analytics events sent (logged without an analytics object), in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const std::string& line : LogLines("(Analytics - Not Initialized) ")) events.push_back(line.substr(30));
        return events;
    }

    // Runs frames until `seconds` of game time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5)); }

    GameObject* canvas = nullptr;
};

}  // namespace zemba::test
