/*
 * Picks the nearest valid enemy by horizontal distance and hands the player's controller a heading
 * and full throttle, doing nothing while the arena, car or controller is absent.
 */
#include "support/ArenaDriving.h"

#include <limits>

#include <glm/geometric.hpp>

#include "game/battle/ArenaInitializer.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void DrivePlayerAtNearestOpponent() {
    const ArenaInitializer* arena = ArenaInitializer::instance();
    VehicleUnit* me = arena ? arena->cars.player.Get() : nullptr;
    VehicleController* controller = arena ? arena->cars.playerController.Get() : nullptr;
    if (!me || !controller || !me->IsValid()) return;
    if (auto* driver = me->GetComponent<PlayerVehicleDriver>(); driver && driver->enabled()) driver->SetEnabled(false);
    const glm::vec3 at = me->transform().position();
    float best = std::numeric_limits<float>::max();
    // Stays in force when no enemy qualifies, so the car drives straight on.
    glm::vec3 heading = me->transform().forward();
    for (const Ref<VehicleUnit>& enemy : arena->cars.enemies) {
        const VehicleUnit* e = enemy.Get();
        if (!e || !e->IsValid()) continue;
        glm::vec3 d = e->transform().position() - at;
        d.y = 0.0f;
        const float distance = glm::length(d);
        // The lower bound keeps normalize away from a zero vector when an enemy is at the same
        // spot or straight above.
        if (distance < best && distance > 1e-3f) {
            best = distance;
            heading = glm::normalize(d);
        }
    }
    controller->SetTargetHeading(heading);
    controller->SetTargetThrottle(1.0f);
}

}  // namespace zemba
