/*
 * Decides each frame which car each of the two markers lies under. Initialize records the player,
 * the opponents and their turrets; Update then asks which live car each turret holds and hands the
 * answer to Mark, which shows, moves or hides a marker. Opponents leave both lists when they are
 * destroyed, and nothing is marked until Initialize has run and the level is active.
 */
#include "game/battle/TargetIndicatorManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/framework/GameManager.h"
#include "game/turret/TurretController.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {
namespace {

// Aiming at nothing while its car is a wreck (the turret is hidden then, still holding its target).
VehicleUnit* LiveTargetOf(const TurretController* turret) {
    if (!turret || !turret->gameObject().activeInHierarchy()) return nullptr;
    VehicleUnit* target = turret->activeTarget.Get();
    return target && target->IsValid() ? target : nullptr;
}

}  // namespace

void TargetIndicatorManager::Awake() {
    MonoSingleton::Awake();
    enemyTurrets.reserve(ENEMY_CAPACITY);
    enemies.reserve(ENEMY_CAPACITY);
    Mark(enemyIndicator, nullptr);
    Mark(playerIndicator, nullptr);
}

void TargetIndicatorManager::Start() {
    // Remembered so that OnDestroy unsubscribes from the very manager subscribed to here, whatever
    // instance() returns by then.
    levelEndSource = GameManager::instance();
    if (GameManager* game = levelEndSource.Get()) game->LevelEndedEvent.Add(this, &TargetIndicatorManager::OnLevelEnded);
}

void TargetIndicatorManager::OnDestroy() {
    Unsubscribe();
    if (GameManager* game = levelEndSource.Get()) game->LevelEndedEvent.Remove(this, &TargetIndicatorManager::OnLevelEnded);
}

void TargetIndicatorManager::Unsubscribe() {
    for (const Ref<VehicleUnit>& enemy : enemies)
        if (VehicleUnit* unit = enemy.Get())
            unit->VehicleUnitDestroyedEvent.Remove(this, &TargetIndicatorManager::OnEnemyDestroyed);
    enemies.clear();
    enemyTurrets.clear();
}

void TargetIndicatorManager::Initialize(VehicleUnit* player, std::span<const Ref<VehicleUnit>> opponents) {
    // Must come before the lists are refilled, since it walks the old one to find the cars to
    // leave.
    Unsubscribe();
    playerUnit = player;
    playerTurret = player ? player->GetComponentInChildren<TurretController>(true) : nullptr;
    for (const Ref<VehicleUnit>& opponent : opponents) {
        VehicleUnit* unit = opponent.Get();
        if (!unit) continue;
        enemies.emplace_back(unit);
        unit->VehicleUnitDestroyedEvent.Add(this, &TargetIndicatorManager::OnEnemyDestroyed);
        // A car without a turret is still listened to but can never threaten the player.
        if (TurretController* turret = unit->GetComponentInChildren<TurretController>(true)) enemyTurrets.emplace_back(turret);
    }
    initialized = true;
}

void TargetIndicatorManager::OnEnemyDestroyed(VehicleUnit* enemy) {
    // The car is dropped for good here: if it comes back to life, it is not followed again until
    // the next Initialize.
    enemy->VehicleUnitDestroyedEvent.Remove(this, &TargetIndicatorManager::OnEnemyDestroyed);
    std::erase_if(enemies, [enemy](const Ref<VehicleUnit>& r) { return r.Get() == enemy; });
    if (const TurretController* turret = enemy->GetComponentInChildren<TurretController>(true))
        std::erase_if(enemyTurrets, [turret](const Ref<TurretController>& r) { return r.Get() == turret; });
}

void TargetIndicatorManager::OnLevelEnded() {
    Mark(enemyIndicator, nullptr);
    Mark(playerIndicator, nullptr);
}

void TargetIndicatorManager::Update() {
    const GameManager* game = GameManager::instance();
    // Returns without touching the markers, so hiding them at the end of the level rests on
    // OnLevelEnded.
    if (!initialized || !game || !game->isLevelActive) return;
    Mark(playerIndicator, LiveTargetOf(playerTurret.Get()));

    VehicleUnit* player = playerUnit.Get();
    const bool aimedAt = std::any_of(enemyTurrets.begin(), enemyTurrets.end(), [player](const Ref<TurretController>& turret) {
        // The null test matters: LiveTargetOf gives null for an idle turret, which would otherwise
        // equal a missing player and count as aiming at it.
        return player && LiveTargetOf(turret.Get()) == player;
    });
    Mark(enemyIndicator, aimedAt ? player : nullptr);
}

void TargetIndicatorManager::Mark(const Ref<Transform>& marker, const VehicleUnit* car) const {
    Transform* node = marker.Get();
    if (!node) return;
    GameObject& object = node->gameObject();
    // Switches the object only on a change, while the position below is written on each call with
    // a car.
    if (object.activeSelf() != (car != nullptr)) object.SetActive(car != nullptr);
    if (car) node->SetPosition(MarkerPoint(car->transform().position()));
}

glm::vec3 TargetIndicatorManager::MarkerPoint(glm::vec3 carPosition) const {
    QueryFilter ground;
    ground.layerMask = groundMask;
    RaycastHit hit;
    // Starting above the car finds the ground even when the car's origin is at or slightly under
    // the surface. For a car at height 0.5 the ray runs from 5.5 down to -94.5; ground at 0 puts
    // the marker at 0.05, and no ground puts it at 0.55.
    const glm::vec3 above = carPosition + Math::WORLD_UP * RAY_START_HEIGHT;
    const bool onGround = Physics::Raycast(above, -Math::WORLD_UP, hit, RAY_LENGTH, ground);
    return (onGround ? hit.point : carPosition) + Math::WORLD_UP * MARKER_LIFT;
}

}  // namespace zemba
