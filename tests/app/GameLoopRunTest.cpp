// The whole game through the binary with --autopilot, from an empty data folder, as a new player
// plays it: entry -> garage -> battle -> results -> home -> garage, over and over. Every garage visit
// credits the last battle's payout exactly once, advances the battle counter after a win and keeps
// what was bought; a restart from the same folder carries all of it over, and pays a result left
// pending by the end of the last run once. The first session meets the three tutorials in order, and
// the analytics file says so in the game's own words.
//
// One seed and frame step give one run: the frame counts below are where this seed's runs stand
// (three loops, then the end between a battle's results and the next garage visit).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"
#include "engine/storage/PreferenceStore.h"
#include "game/turret/TurretConfiguration.h"
#include "game/vehicle/CarParts.h"
#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr int LOOP_FRAMES = 32900;           // 548 s: three loops and a fourth battle's results, not yet credited
constexpr int RESTART_FRAMES = 1200;         // 20 s: the restart's garage visit, credited and left
constexpr int FIRST_SESSION_FRAMES = 21500;  // 358 s: the third garage visit's tutorial done

struct AnalyticsEvent {
    std::string name;
    nlohmann::json parameters;
};

// The events of one analytics service, in the order the game sent them.
std::vector<AnalyticsEvent> AppEvents(const std::filesystem::path& data) {
    std::vector<AnalyticsEvent> events;
    const std::string text = File::ReadAllText((data / "analytics.jsonl").string()).value_or("");
    std::size_t from = 0;
    for (std::size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1) {
        const nlohmann::json line = nlohmann::json::parse(text.substr(from, to - from), nullptr, false);
        EXPECT_TRUE(line.is_object()) << "analytics line: " << text.substr(from, to - from);
        if (line.is_object() && line["service"] == "appEvents") events.push_back({line["name"], line["parameters"]});
    }
    return events;
}

std::int32_t Pref(const std::filesystem::path& data, const char* key) {
    return PreferenceStore(data / PreferenceStore::FILE_NAME).GetInt(key, -1);
}

// What the given levels cost: from `from` up to `to` of every turret.
long long TurretSpend(const nlohmann::json& from, const nlohmann::json& to) {
    long long cost = 0;
    for (int t = 0; t < PartTypeCount<TurretType>(); ++t) {
        const std::string name(PartTypeName(static_cast<TurretType>(t)));
        const TurretConfiguration* config = TurretConfigurationDatabaseSO::Shared().GetConfiguration(static_cast<TurretType>(t));
        if (!config) continue;
        for (int level = from[name].get<int>(); level < to[name].get<int>(); ++level)
            cost += level < 0 ? config->unlockCost : config->upgradeLevels[static_cast<std::size_t>(level)].upgradeCost;
    }
    return cost;
}

class GameLoopRun : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Thousands of frames of the whole game take longer than the sanitizer lane allows a test; the
        // pieces these runs pass through are each covered there, and the arena runs go through the binary.
        GTEST_SKIP() << "the whole game loop runs in the normal lane";
#endif
    }
    nlohmann::json Run(int frames) {
        const std::string report = (folder / ("report" + std::to_string(++runs) + ".json")).string();
        const test::Outcome out = test::RunZemba({"--headless", "--autopilot", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                                  "--seed", "5", "--data-dir", data.string(), "--report", report});
        EXPECT_EQ(out.exitCode, 0) << out.stderrText;
        const std::optional<std::string> text = File::ReadAllText(report);
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }

    test::TempFolder folder;
    std::filesystem::path data = folder / "data";
    int runs = 0;
};

TEST_F(GameLoopRun, ThreeLoopsCreditEachPayoutOnceAndARestartCarriesEverythingOver) {
    const nlohmann::json first = Run(LOOP_FRAMES);
    ASSERT_TRUE(first.is_object());
    const nlohmann::json& scenes = first["scenes"];
    ASSERT_GE(scenes.size(), 8u) << scenes.dump();
    EXPECT_EQ(scenes[0]["name"], "EntryScene");
    for (std::size_t i = 1; i < 8; i += 2) EXPECT_EQ(scenes[i]["name"], "Garage") << scenes.dump();
    for (std::size_t i = 2; i < 8; i += 2) EXPECT_GE(scenes[i]["buildIndex"].get<int>(), 2) << scenes.dump();

    // Each battle's outcome and the car it started with, in order.
    std::vector<bool> won;
    std::vector<std::string> builds;
    for (const AnalyticsEvent& e : AppEvents(data)) {
        if (e.name == "level_passed" || e.name == "level_failed") won.push_back(e.name == "level_passed");
        if (e.name.rfind("Chassis", 0) == 0) builds.push_back(e.name);
    }
    const nlohmann::json& visits = first["garage"];
    ASSERT_GE(visits.size(), 4u) << visits.dump();
    ASSERT_GE(won.size(), 3u);
    ASSERT_GE(builds.size(), 4u);
    EXPECT_EQ(visits[0]["moneyFound"], 150) << "a new player's starting count";
    EXPECT_EQ(visits[0]["payout"], 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& v = visits[i];
        SCOPED_TRACE("garage visit " + std::to_string(i + 1) + ": " + v.dump());
        ASSERT_TRUE(v["moneyOnLeaving"].is_number_integer()) << "the visit ended in a battle";
        EXPECT_EQ(v["earned"], v["payout"]) << "the payout, once, and nothing else (no bonus, no top-up above 100)";
        EXPECT_EQ(v["moneyOnLeaving"].get<long long>(), v["moneyFound"].get<long long>() + v["earned"].get<long long>() - v["spent"].get<long long>());
        const nlohmann::json& levels = v["turretLevels"];
        EXPECT_EQ(builds[i], "ChassisA-BumperA-TireA-MachineGun-" + std::to_string(levels["MachineGun"].get<int>()))
            << "the battle starts with the levels the visit left";
        if (i == 0) continue;
        const nlohmann::json& before = visits[i - 1];
        EXPECT_EQ(v["moneyFound"], before["moneyOnLeaving"]) << "nothing lost in the battle between";
        EXPECT_GT(v["payout"].get<int>(), 0) << "every battle pays";
        EXPECT_EQ(v["battleCounter"].get<int>(), before["battleCounter"].get<int>() + (won[i - 1] ? 1 : 0));
        EXPECT_EQ(v["spent"].get<long long>(), TurretSpend(before["turretLevels"], levels)) << "only turret upgrades were bought";
    }
    EXPECT_EQ(visits[1]["turretLevels"]["MachineGun"], 1) << "the second tutorial's upgrade";

    // On disk as the run ended, between the fourth battle's results and the next visit.
    const nlohmann::json& last = visits.back();
    EXPECT_EQ(Pref(data, "n_Money_count"), last["moneyOnLeaving"].get<int>());
    EXPECT_EQ(Pref(data, "kx_nextBattleKey"), last["battleCounter"].get<int>());
    const nlohmann::json upgrades = nlohmann::json::parse(File::ReadAllText((data / "turretUpgrades.zemba").string()).value_or(""), nullptr, false);
    ASSERT_TRUE(upgrades.is_object());
    for (const nlohmann::json& entry : upgrades["data"])
        EXPECT_EQ(entry["level"], last["turretLevels"][std::string(PartTypeName(static_cast<TurretType>(entry["type"].get<int>())))]) << entry;
    EXPECT_EQ(File::ReadAllText((data / "cosmeticsData.zemba").string()).value_or(""), R"({"chassis":0,"bumper":0,"tire":0,"turret":0})");
    const nlohmann::json pending =
        nlohmann::json::parse(File::ReadAllText((data / "lastLevelResult.zemba").string()).value_or(""), nullptr, false);
    ASSERT_TRUE(pending.is_object()) << "the run was to end after a battle's results, before the garage: retune LOOP_FRAMES";
    const int pendingGain = pending["data"]["currencyGain"];
    const bool pendingWon = pending["data"]["isSuccessful"];

    // The restart: the count and the counter as they were, the pending result paid once.
    const nlohmann::json again = Run(RESTART_FRAMES);
    ASSERT_TRUE(again.is_object());
    ASSERT_GE(again["garage"].size(), 1u);
    const nlohmann::json& back = again["garage"][0];
    SCOPED_TRACE("after the restart: " + back.dump());
    EXPECT_EQ(back["moneyFound"], last["moneyOnLeaving"]);
    EXPECT_EQ(back["payout"], pendingGain);
    EXPECT_EQ(back["earned"], pendingGain);
    EXPECT_EQ(back["battleCounter"].get<int>(), last["battleCounter"].get<int>() + (pendingWon ? 1 : 0));
    ASSERT_TRUE(back["moneyOnLeaving"].is_number_integer()) << "the restart's visit ended in a battle";
    EXPECT_EQ(back["moneyOnLeaving"].get<long long>(), back["moneyFound"].get<long long>() + pendingGain - back["spent"].get<long long>());
    EXPECT_EQ(back["spent"].get<long long>(), TurretSpend(last["turretLevels"], back["turretLevels"]));
    EXPECT_FALSE(std::filesystem::exists(data / "lastLevelResult.zemba")) << "the credited result is gone";
    EXPECT_EQ(Pref(data, "n_Money_count"), back["moneyOnLeaving"].get<int>());
    EXPECT_EQ(Pref(data, "kx_nextBattleKey"), back["battleCounter"].get<int>());
}

TEST_F(GameLoopRun, AFirstSessionMeetsTheThreeTutorialsInOrderAndTheAnalyticsFileSaysSo) {
    const nlohmann::json run = Run(FIRST_SESSION_FRAMES);
    ASSERT_TRUE(run.is_object());
    const nlohmann::json& scenes = run["scenes"];
    ASSERT_GE(scenes.size(), 6u) << scenes.dump();
    for (std::size_t i : {1u, 3u, 5u}) EXPECT_EQ(scenes[i]["name"], "Garage") << scenes.dump();

    // The lines a first session sends, in this order (others may come between).
    const auto won = [](const AnalyticsEvent& e, int level) {
        return (e.name == "level_passed" || e.name == "level_failed") && e.parameters["level"] == std::to_string(level);
    };
    const auto named = [](const char* name) { return [name](const AnalyticsEvent& e) { return e.name == name; }; };
    const auto started = [](int level) {
        return [level](const AnalyticsEvent& e) { return e.name == "level_started" && e.parameters["level"] == std::to_string(level); };
    };
    const std::vector<std::pair<std::string, std::function<bool(const AnalyticsEvent&)>>> expected{
        {"the first build", named("ChassisA-BumperA-TireA-MachineGun-0")},
        {"firstTutorialDone", named("firstTutorialDone")},
        {"level 0 started", started(0)},
        {"level 0 passed or failed", [&](const AnalyticsEvent& e) { return won(e, 0); }},
        {"turretUpgraded:MachineGun:1", named("turretUpgraded:MachineGun:1")},
        {"secondTutorialDone", named("secondTutorialDone")},
        {"the upgraded build", named("ChassisA-BumperA-TireA-MachineGun-1")},
        {"the second battle started", [](const AnalyticsEvent& e) { return e.name == "level_started"; }},
        {"the second battle ended", [](const AnalyticsEvent& e) { return e.name == "level_passed" || e.name == "level_failed"; }},
        {"thirdTutorialDone", named("thirdTutorialDone")},
    };
    const std::vector<AnalyticsEvent> events = AppEvents(data);
    std::size_t next = 0;
    std::string seen;
    for (const AnalyticsEvent& e : events) {
        seen += e.name + "\n";
        if (next < expected.size() && expected[next].second(e)) ++next;
    }
    EXPECT_EQ(next, expected.size()) << "missing, in order: " << (next < expected.size() ? expected[next].first : "") << "\nsent:\n" << seen;
    for (const char* once : {"firstTutorialDone", "secondTutorialDone", "thirdTutorialDone"}) {
        std::size_t count = 0;
        for (const AnalyticsEvent& e : events) count += e.name == once ? 1 : 0;
        EXPECT_EQ(count, 1u) << once;
    }
    for (const char* key : {"kx_firstTutorial", "kx_secondTutorial", "kx_thirdTutorial"}) EXPECT_EQ(Pref(data, key), 1) << key;
    ASSERT_GE(run["garage"].size(), 2u);
    EXPECT_EQ(run["garage"][1]["turretLevels"]["MachineGun"], 1) << "the upgrade the second tutorial asks for";
}

}  // namespace
}  // namespace zemba
