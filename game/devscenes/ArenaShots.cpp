/*
 * Stages one moment of an arena battle without a player's input. BuildArenaShotScene adds a script
 * to the arena, whose routine waits for the level to become active and then acts once: it parks
 * the cars and brings the next meteor forward, or after a delay wrecks one side.
 */
#include "game/devscenes/ArenaShots.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/MeteorManager.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {
namespace {

void Wreck(VehicleUnit* victim, GameObject* by) {
    if (!victim || !victim->IsValid()) return;
    auto* receiver = victim->GetComponent<CollisionDamageReceiver>();
    if (!receiver) return;
    CollisionDamage hit;
    // A car with 100 HP takes 100000, sent through its usual damage receiver.
    hit.damage = victim->maxHP * 1000.0f;
    hit.point = victim->transform().position();
    hit.direction = victim->transform().forward();
    hit.source = by;
    receiver->TakeDamage(hit);
}

// A missing GameManager counts as not active, so Run keeps waiting.
bool LevelActive() {
    const GameManager* game = GameManager::instance();
    return game && game->isLevelActive;
}

// The drivers go off before the throttle is reset, so neither can set it again afterwards.
void Park(VehicleUnit* unit) {
    if (!unit) return;
    if (auto* driver = unit->GetComponent<PlayerVehicleDriver>()) driver->SetEnabled(false);
    if (auto* driver = unit->GetComponent<AIVehicleDriver>()) driver->SetEnabled(false);
    if (auto* controller = unit->GetComponent<VehicleController>()) controller->ResetThrottle();
}

}  // namespace

void ArenaShotScript::Start() { StartRoutine(Run()); }

Routine ArenaShotScript::Run() {
    while (!LevelActive()) co_await NextFrame{};
    const ArenaInitializer* arena = ArenaInitializer::instance();
    if (!arena) co_return;
    VehicleUnit* player = arena->cars.player.Get();
    if (shot == ArenaShot::Meteors) {
        Park(player);
        for (const Ref<VehicleUnit>& enemy : arena->cars.enemies) Park(enemy.Get());
        MeteorManager* meteors = MeteorManager::instance();
        while (meteors && !meteors->isDueling) co_await NextFrame{};
        // Tested again because the wait also ends when there is no manager.
        if (meteors) meteors->nextMeteorSpawnTimestamp = Time::time();
        co_return;
    }
    co_await WaitForSeconds{STRIKE_DELAY};
    if (shot == ArenaShot::Victory) {
        for (const Ref<VehicleUnit>& enemy : arena->cars.enemies) Wreck(enemy.Get(), player ? &player->gameObject() : nullptr);
    } else if (!arena->cars.enemies.empty()) {
        // The first enemy is named as the source, or none if it is gone. With an empty enemy list
        // the player is not wrecked.
        VehicleUnit* foe = arena->cars.enemies.front().Get();
        Wreck(player, foe ? &foe->gameObject() : nullptr);
    }
}

void BuildArenaShotScene(const ArenaSceneEntry& arena, ArenaShot shot) {
    BuildArenaScene(arena);
    // Run first reads the shot after its wait for the level.
    GameObject::Create("ArenaShot")->AddComponent<ArenaShotScript>()->shot = shot;
}

}  // namespace zemba
