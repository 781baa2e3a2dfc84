// The ground markers: one lies under the car the player's turret is aiming at, the other under the
// player's car while any opponent's turret is aiming at it. Both are hidden before Initialize, while
// the level is not active and from the moment it ends. A marker lies on the ground (`groundMask`)
// straight under its car, or at the car's own height over a gap, a little raised either way.
//
// Decisions:
// - A target that is no longer alive gets no marker, though a turret may hold it until its next aim;
//   a turret hidden with its wrecked car aims at nothing.
// - A second Initialize replaces the first: the cars of the first are no longer followed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class GameManager;
class Transform;
class TurretController;
class VehicleUnit;

class TargetIndicatorManager : public MonoSingleton<TargetIndicatorManager> {
public:
    static constexpr float RAY_START_HEIGHT = 5.0f;  // world units above the car
    static constexpr float RAY_LENGTH = 100.0f;
    static constexpr float MARKER_LIFT = 0.05f;  // above the ground, against flicker
    static constexpr std::size_t ENEMY_CAPACITY = 16;

    // ---- authored ----
    std::uint32_t groundMask = 0;    // layers of the arena's ground
    Ref<Transform> enemyIndicator;   // under the player's car while an opponent aims at it
    Ref<Transform> playerIndicator;  // under the player's turret's target

    // ---- run time ----
    bool initialized = false;
    Ref<VehicleUnit> playerUnit;
    Ref<TurretController> playerTurret;
    std::vector<Ref<TurretController>> enemyTurrets;  // of the opponents still alive

    // The battle's cars, each turret found below its car (called by the arena set-up).
    void Initialize(VehicleUnit* player, std::span<const Ref<VehicleUnit>> enemies);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void OnEnemyDestroyed(VehicleUnit* enemy);
    void OnLevelEnded();
    void Mark(const Ref<Transform>& marker, const VehicleUnit* car) const;
    glm::vec3 MarkerPoint(glm::vec3 carPosition) const;

    std::vector<Ref<VehicleUnit>> enemies;  // whose destroyed events we listen to
    Ref<GameManager> levelEndSource;
};

}  // namespace zemba
