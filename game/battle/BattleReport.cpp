/*
 * Fills one process-wide record of the latest battle, partly from events and partly by polling.
 * Start clears the record and subscribes; OnArenaReady lists the cars, starts the clocks and
 * registers the report section; from then on Refresh copies the current state each frame, while
 * wrecks, damage dealt and respawns are counted in the cars' events. The record's cars and the
 * units list run in parallel: index i must mean the same car in both. OnDestroy takes a last
 * reading and unsubscribes, leaving the record in place.
 */
#include "game/battle/BattleReport.h"

#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/BattleResultsManager.h"
#include "game/battle/PlayerStatCounter.h"
#include "game/car/CarInitializer.h"
#include "game/framework/GameManager.h"
#include "game/sim/StateHash.h"
#include "game/vehicle/CarParts.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {
namespace {

// A function-local static rather than a member, so the record does not go away with the component
// when the scene changes.
BattleRecord& Record() {
    static BattleRecord record;
    return record;
}

// A default-constructed json value is null, so an empty optional still writes its key.
template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

const BattleRecord& BattleReport::Last() { return Record(); }

nlohmann::ordered_json BattleReport::ToJson(const BattleRecord& r, std::optional<std::uint64_t> stateHash) {
    // The ordered type keeps insertion order, so the order of these assignments is the order of
    // keys in the report.
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["arena"] = r.arena;
    j["outcome"] = r.won ? nlohmann::ordered_json(*r.won ? "won" : "lost") : nlohmann::ordered_json();
    j["duration"] = r.duration;
    j["payout"] = OrNull(r.payout);
    j["playerDamage"] = r.playerDamage;
    j["playerWrecks"] = r.playerWrecks;
    j["respawns"] = r.respawns;
    nlohmann::ordered_json cars = nlohmann::ordered_json::array();
    for (const BattleCarRecord& c : r.cars)
        cars.push_back({{"name", c.name}, {"template", c.carTemplate}, {"chassis", c.chassis}, {"hp", c.hp},
                        {"maxHp", c.maxHp}, {"alive", c.alive}, {"wrecks", c.wrecks},
                        {"turretType", c.turretType}, {"damageDealt", c.damageDealt}});
    j["cars"] = std::move(cars);
    j["stateHash"] = stateHash ? nlohmann::ordered_json(StateHash::ToHex(*stateHash)) : nlohmann::ordered_json();
    j["speed"] = OrNull(r.speed);
    return j;
}

void BattleReport::Start() {
    // A stray instance must not wipe the record the real one is filling, nor subscribe and count
    // events twice.
    if (IsStray()) return;
    Record() = BattleRecord{};
    Record().arena = arenaName;
    // Kept as a Ref so that OnDestroy unsubscribes from the very object used here; if that is gone
    // by then, Get gives null and the step is skipped.
    arena = ArenaInitializer::instance();
    if (ArenaInitializer* a = arena.Get()) a->ArenaReadyEvent.Add(this, &BattleReport::OnArenaReady);
    game = GameManager::instance();
    if (GameManager* g = game.Get()) {
        g->LevelStartedEvent.Add(this, &BattleReport::OnLevelStarted);
        g->LevelEndedEvent.Add(this, &BattleReport::OnLevelEnded);
    }
}

void BattleReport::OnDestroy() {
    if (IsStray()) return;
    // Picks up what changed since the last Update, such as a payout doubled by a claim.
    Refresh();
    if (ArenaInitializer* a = arena.Get()) a->ArenaReadyEvent.Remove(this, &BattleReport::OnArenaReady);
    if (GameManager* g = game.Get()) {
        g->LevelStartedEvent.Remove(this, &BattleReport::OnLevelStarted);
        g->LevelEndedEvent.Remove(this, &BattleReport::OnLevelEnded);
    }
    for (const Ref<VehicleUnit>& unit : units)
        if (VehicleUnit* u = unit.Get()) {
            u->VehicleUnitDestroyedEvent.Remove(this, &BattleReport::OnCarDestroyed);
            u->VehicleUnitDamagedEvent.Remove(this, &BattleReport::OnCarDamaged);
            // Only the player's car had this handler added, yet it is removed from every unit, so
            // Remove has to accept a handler that is not there.
            u->VehicleUnitRespawnedEvent.Remove(this, &BattleReport::OnPlayerRespawned);
        }
}

void BattleReport::OnArenaReady(const ArenaCars& cars) {
    BattleRecord& r = Record();
    const ArenaInitializer* a = arena.Get();
    r.level = a ? a->config.levelData.levelName : std::string();
    r.cars.clear();
    units.clear();
    // Appends to both lists or to neither: a missing unit is skipped before either grows, which
    // keeps the indices aligned.
    const auto add = [&](const Ref<VehicleUnit>& unit, const std::string& carTemplate) {
        VehicleUnit* u = unit.Get();
        if (!u) return;
        BattleCarRecord car;
        car.name = u->gameObject().name();
        car.carTemplate = carTemplate;
        if (const auto* initializer = u->GetComponent<CarInitializer>()) {
            car.chassis = std::string(PartTypeName(initializer->config().chassisType));
            car.turretType = std::string(PartTypeName(initializer->config().turretType));
        }
        r.cars.push_back(std::move(car));
        units.emplace_back(u);
        u->VehicleUnitDestroyedEvent.Add(this, &BattleReport::OnCarDestroyed);
        u->VehicleUnitDamagedEvent.Add(this, &BattleReport::OnCarDamaged);
    };
    add(cars.player, a ? a->playerPrefab : std::string());
    if (VehicleUnit* player = cars.player.Get()) player->VehicleUnitRespawnedEvent.Add(this, &BattleReport::OnPlayerRespawned);
    for (const Ref<VehicleUnit>& enemy : cars.enemies) add(enemy, a ? a->aiPrefab : std::string());

    counting = true;
    // Both clocks are read together as the zero points for the speed. Unscaled time keeps a frozen
    // or slowed game from counting as a slow run.
    simulatedAtCountdown = World::Current().clock.unscaledTime;
    wallAtCountdown = std::chrono::steady_clock::now();
    // The lambda captures nothing and looks up the record and the hash when it is called, so it
    // still works after this component is destroyed.
    RunReport::AddSection(SECTION, [] {
        const StateHash* hash = World::Current().FindSystem<StateHash>();
        return ToJson(Last(), hash ? std::optional<std::uint64_t>(hash->value()) : std::nullopt);
    });
    Refresh();
}

void BattleReport::OnLevelStarted() {
    levelRunning = true;
    levelStart = Time::time();
}

void BattleReport::OnLevelEnded() {
    // Must come before levelRunning is cleared, since Refresh updates the duration only while that
    // flag is set.
    Refresh();
    levelRunning = false;
    if (const GameManager* g = game.Get()) Record().won = g->isLevelSuccessful;
}

void BattleReport::OnCarDestroyed(VehicleUnit* unit) {
    // Counts events, not cars: a car that is brought back and wrecked again adds two.
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].Get() == unit) ++Record().cars[i].wrecks;
}

// A hit is the dealer's when it came from the dealer's car or anything under it (its turret's shots
// carry the car as their source); a car's hits on itself are nobody's.
void BattleReport::OnCarDamaged(VehicleUnit* unit, CollisionDamage hit) {
    const GameObject* source = hit.source.Get();
    // If the source object is already gone, the hit is credited to no one.
    if (!source) return;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const VehicleUnit* dealer = units[i].Get();
        if (dealer && dealer != unit && source->transform().IsChildOf(&dealer->transform())) {
            Record().cars[i].damageDealt += hit.damage;
            return;
        }
    }
}

void BattleReport::OnPlayerRespawned(VehicleUnit*) { ++Record().respawns; }

void BattleReport::Update() {
    if (!IsStray()) Refresh();
}

void BattleReport::Refresh() {
    if (!counting) return;
    BattleRecord& r = Record();
    if (levelRunning) r.duration = Time::time() - levelStart;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const VehicleUnit* u = units[i].Get();
        // A car whose object is gone keeps its last known values.
        if (!u) continue;
        r.cars[i].hp = u->currentHP;
        r.cars[i].maxHp = u->maxHP;
        r.cars[i].alive = u->IsValid();
    }
    if (const PlayerStatCounter* stats = PlayerStatCounter::instance()) {
        r.playerDamage = stats->totalDamageDone;
        r.playerWrecks = stats->carsWrecked;
    }
    // Read again on each refresh, so a payout doubled after the first save replaces the earlier
    // figure.
    if (const BattleResultsManager* results = BattleResultsManager::instance(); results && results->resultSaved)
        r.payout = results->lastLevelResult.currencyGain;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtCountdown).count();
    // The first call comes right after the clocks are set, when the wall time may still be zero.
    // Sixty simulated seconds in five wall seconds give 12.
    if (wall > 0.0) r.speed = (World::Current().clock.unscaledTime - simulatedAtCountdown) / wall;
}

}  // namespace zemba
