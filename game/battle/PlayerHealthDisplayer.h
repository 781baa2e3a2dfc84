// The player's health bar: it follows the player's car on screen (just below it) for the rest of the
// scene, wreck included, fills with the car's health, and leaves a fading ghost of the health each
// hit took.
#pragma once

#include "engine/core/Ref.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/CollisionDamage.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

class PlayerHealthDisplayer : public MonoSingleton<PlayerHealthDisplayer> {
public:
    static constexpr float GHOST_FADE = 1.0f;  // seconds
    static constexpr float BELOW_CAR = 2.0f;   // world units down the camera's up axis from the car

    // ---- authored ----
    Ref<Image> fillImage;        // the health now
    Ref<Image> bgFillImage;      // the ghost of the health just lost, behind fillImage
    Ref<RectTransform> barHolder; // the bar's root, moved to follow the car

    TweenHandle bgFadeTween;

    // Follows `playerVehicle` from now on (called by the arena set-up).
    void Initialize(VehicleUnit* playerVehicle);
    VehicleUnit* unit() const { return followed.Get(); }

    void OnDestroy() override;

private:
    void Subscribe(VehicleUnit* vehicle, bool add);
    void UpdateFill();
    void OnDamaged(VehicleUnit* vehicle, CollisionDamage damageArgs);
    void OnRepaired(VehicleUnit* vehicle, float healthChange);
    void OnRespawned(VehicleUnit* vehicle);
    void PlaceBar();
    Routine Follow();

    Ref<VehicleUnit> followed;
    RoutineHandle followRoutine;
};

}  // namespace zemba
