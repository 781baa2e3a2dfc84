// What a run's report says about the battle it played (the "battle" section of --report): the level
// and arena, the outcome ("won" / "lost"; null while it runs), the duration in game seconds from the
// countdown's end, the payout (null until it is drawn; doubled by a successful claim), the player's
// damage dealt, wrecks and respawns, every car's end state (with its turret and the damage it dealt), the state hash as hex text (read when the report is
// written) and the speed of the run: simulated seconds per wall second since the countdown began.
//
// The arena scene's BattleReport fills the run's record while the battle runs and at its end; the
// record outlives the scene, so a run that goes on to the garage still reports the battle it played.
// The section is registered when a battle's countdown begins, so a run without one has none.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class ArenaInitializer;
class GameManager;
class VehicleUnit;
struct ArenaCars;

struct BattleCarRecord {
    std::string name;
    std::string carTemplate;
    std::string chassis;
    float hp = 0.0f;
    float maxHp = 0.0f;
    bool alive = false;
    int wrecks = 0;
    std::string turretType;
    float damageDealt = 0.0f;  // hit points of every hit it dealt to another car
};

struct BattleRecord {
    std::string level;
    std::string arena;
    std::optional<bool> won;  // none while the battle runs
    float duration = 0.0f;    // game seconds since the level started
    std::optional<int> payout;
    float playerDamage = 0.0f;
    int playerWrecks = 0;
    int respawns = 0;  // the player's car brought back
    std::vector<BattleCarRecord> cars;  // the player's car first, then the opponents in spawn order
    std::optional<double> speed;        // simulated seconds per wall second since the countdown began
};

class BattleReport : public MonoSingleton<BattleReport> {
public:
    static constexpr const char* SECTION = "battle";

    std::string arenaName;  // authored: the arena scene's name

    // The record of the run's latest battle.
    static const BattleRecord& Last();
    // The section's content; the hash is the run's state hash when it has one.
    static nlohmann::ordered_json ToJson(const BattleRecord& record, std::optional<std::uint64_t> stateHash);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnArenaReady(const ArenaCars& cars);
    void OnLevelStarted();
    void OnLevelEnded();
    void OnCarDestroyed(VehicleUnit* unit);
    void OnCarDamaged(VehicleUnit* unit, CollisionDamage hit);
    void OnPlayerRespawned(VehicleUnit* unit);
    void Refresh();

    Ref<ArenaInitializer> arena;  // whose event we listen to
    Ref<GameManager> game;        // whose events we listen to
    std::vector<Ref<VehicleUnit>> units;  // beside the record's cars
    bool counting = false;                // the countdown has begun
    bool levelRunning = false;
    float levelStart = 0.0f;
    double simulatedAtCountdown = 0.0;
    std::chrono::steady_clock::time_point wallAtCountdown;
};

}  // namespace zemba
