// zemba_fake_battle: stands in for the game when the balance lab is tested, so the tests need no
// arena. It takes the game's battle command line, checks that the data folder hands over the level
// the counter names and that the scene is that level's arena (exit 4 otherwise), and then, by the
// last digit of its seed:
//   7: crashes out (exit 3, "zemba: fake crash")     8: hangs until it is killed
//   9: exits 0 with a report that has no battle       anything else: a battle report, below
// The battle is won unless the seed divides by 3; it lasts 60 + 10 * (seed % 10) + level seconds; it
// pays the bottom of the level's win or loss range; the player used seed % 2 respawns; the player's
// car dealt 30 damage and each opponent 5, under their turret types; seed 5 also reports one error.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"
#include "engine/storage/JsonRecord.h"
#include "engine/storage/PreferenceStore.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/BattleRecords.h"

namespace {

int Refuse(const std::string& why, int code) {
    std::fprintf(stderr, "zemba: %s\n", why.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemba;
    std::map<std::string, std::string> values;
    bool headless = false, autopilot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--headless") headless = true;
        else if (flag == "--autopilot") autopilot = true;
        else if (i + 1 < argc && (flag == "--scene" || flag == "--fixed-dt" || flag == "--seed" || flag == "--workers" ||
                                  flag == "--data-dir" || flag == "--report"))
            values[flag] = argv[++i];
        else return Refuse("unknown flag '" + flag + "'", 2);
    }
    for (const char* flag : {"--scene", "--fixed-dt", "--seed", "--data-dir", "--report"})
        if (!values.contains(flag)) return Refuse(std::string(flag) + " is missing", 2);
    if (!headless || !autopilot || values["--fixed-dt"] != "0.0166667") return Refuse("not a headless autopilot battle", 2);

    const std::string dataDir = values["--data-dir"];
    const std::optional<std::string> handOff = File::ReadAllText(dataDir + "/arenaConfig.zemba");
    const std::optional<ArenaConfigData> arena = handOff ? JsonRecord::FromText<ArenaConfigData>(*handOff) : std::nullopt;
    if (!arena) return Refuse("no hand-off in " + dataDir, 4);
    const int counter = PreferenceStore(dataDir + "/" + std::string(PreferenceStore::FILE_NAME)).GetInt(BattleCounter::KEY, -1);
    const ArenaConfig& config = arena->config;
    if (counter != config.cumulativeLevelIndex || values["--scene"] != std::to_string(config.levelData.mapBuildIndex))
        return Refuse("the hand-off does not match the counter or the scene", 4);

    const unsigned long seed = std::stoul(values["--seed"]);
    const int digit = static_cast<int>(seed % 10);
    if (digit == 7) return Refuse("fake crash", 3);
    while (digit == 8) ::pause();

    nlohmann::ordered_json report;
    report["warnings"] = nlohmann::json::array();
    report["errors"] = digit == 5 ? nlohmann::json::array({"a fake error"}) : nlohmann::json::array();
    if (digit != 9) {
        const bool won = seed % 3 != 0;
        const int level = counter + 1;
        nlohmann::ordered_json cars = nlohmann::json::array();
        cars.push_back({{"player", true}, {"turretType", std::string(PartTypeName(config.playerCarConfig.turretType))}, {"damageDealt", 30.0}});
        for (const OpponentConfig& o : config.levelData.opponents)
            cars.push_back({{"player", false}, {"turretType", std::string(PartTypeName(o.carConfig.turretType))}, {"damageDealt", 5.0}});
        report["battle"] = {
            {"level", level},
            {"arena", "fake"},
            {"outcome", won ? "won" : "lost"},
            {"duration", 60.0 + 10.0 * digit + level},
            {"payout", won ? config.levelData.winPayout.limits.x : config.levelData.losePayout.limits.x},
            {"playerDamage", 30.0},
            {"playerWrecks", won ? static_cast<int>(config.levelData.opponents.size()) : 0},
            {"respawns", static_cast<int>(seed % 2)},
            {"cars", cars},
            {"stateHash", "0123456789abcdef"},
        };
    }
    if (!File::WriteAllBytes(values["--report"], report.dump(2) + "\n")) return Refuse("could not write the report", 1);
    return 0;
}
