// Shared pieces of the ads and analytics tests: a world with the desktop platform services in a fresh
// folder, the engine log captured, the analytics file read back, and a provider the test answers for.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/PreferenceStore.h"
#include "game/monetization/IAdsIntegrationProvider.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/monetization/ScriptedAdMediationSdk.h"

namespace zemba {

inline void PrintTo(AdResult result, std::ostream* os) { *os << ToString(result); }
inline void PrintTo(AdType type, std::ostream* os) { *os << ToString(type); }

}  // namespace zemba

namespace zemba::test {

inline constexpr double FRAME = 1.0 / 60.0;

// A provider that records each request and announces exactly what the test tells it to.
class ScriptedProvider : public Component, public IAdsIntegrationProvider {
public:
    void ShowAd(AdType adType) override {
        requests.push_back(adType);
        if (answerInsideShowAd) Announce(adType, *answerInsideShowAd);
    }
    void SetBanner(bool) override {}
    void Announce(AdType adType, AdResult result) { AdFinishedEvent_ThreadUnsafe.Invoke(adType, result); }

    std::vector<AdType> requests;
    std::optional<AdResult> answerInsideShowAd;
};

class MonetizationFixture : public ::testing::Test {
protected:
    // The preference store in the test's own folder too, so marks like "kx_firstRewardedInfoSent"
    // start absent whatever ran before.
    MonetizationFixture() { PreferenceStore::UseFolder(folder.path); }
    ~MonetizationFixture() override { PreferenceStore::UseFolder({}); }

    void Frames(int count) { world.RunFrames(count, FRAME); }

    // The engine log lines of `type` that start with `prefix`.
    std::vector<std::string> LogLines(std::string_view prefix, LogType type = LogType::Info) const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines(type))
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }

    // The analytics file as "service kind name parameters" lines, in order.
    std::vector<std::string> AnalyticsRecords() const {
        std::vector<std::string> records;
        std::istringstream in(ReadBytes(folder / LocalAnalytics::FILE_NAME));
        for (std::string line; std::getline(in, line);) {
            if (line == "<absent>") break;
            OrderedJson j = OrderedJson::parse(line);
            records.push_back(j["service"].get<std::string>() + " " + j["kind"].get<std::string>() + " " +
                              j["name"].get<std::string>() + " " + j["parameters"].dump());
        }
        return records;
    }

    ScriptedAdMediationSdk sdk;  // outlives the world, as the platform's SDK does
    World world;
    TempFolder folder;
    LogCapture log;
    PlatformServices& services = PlatformServices::Install(world, folder.path);
};

}  // namespace zemba::test
