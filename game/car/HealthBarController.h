// A small screen-space health bar over a car, shown for showDuration seconds after the player's car
// hits it (so in practice it is seen on opponents), with a ghost of the health just lost fading out
// over a second behind the fill. Hits by anyone else (another opponent, a meteor, a blast) update the
// fill and the ghost but neither show the bar nor raise a damage number.
//
// The damage display's seam. game/car lies below game/battle, so the bar cannot call the HUD's
// DamageDisplayer; it raises two static events instead, which the DamageDisplayer subscribes to while
// it exists (and unsubscribes from when it goes), showing each in its white preset (ColorPreset White,
// value 0), as VehicleUnit::RegistrationRequestedEvent serves the battle registry:
//   ShowDamageRequestedEvent(damageArgs, worldPos)  ->  DamageDisplayer::ShowDamage(damageArgs, worldPos, White)
//                                                       (after the player's hit; the display itself skips a
//                                                       record whose showIndicator is off)
//   ShowDestroyedRequestedEvent(worldPos)           ->  DamageDisplayer::ShowDestroyed(worldPos, White)
//                                                       (when the car is destroyed)
// worldPos is the car's position. With no display in the scene nothing listens and nothing is shown.
//
// Decisions:
// - A respawn refreshes the fill and starts the bar following its car again (the destruction
//   stopped it). The placement routine itself keeps running while the car is a wreck, idle, so a
//   respawn takes no new routine from the heap.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenEngine.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CanvasVisibilityController;
class GameObject;
class Image;
class RectTransform;
class VehicleUnit;

class HealthBarController : public Component {
public:
    static constexpr float GHOST_FADE_DURATION = 1.0f;  // seconds

    static inline Event<CollisionDamage, glm::vec3> ShowDamageRequestedEvent;
    static inline Event<glm::vec3> ShowDestroyedRequestedEvent;

    // ---- authored ----
    glm::vec4 color{0.95f, 0.3f, 0.25f, 1.0f};  // of the fill
    float showDuration = 3.0f;                  // seconds after the player's hit
    float offset = 1.6f;                        // world units against the camera's up from the car
    Ref<Image> fillImage;                       // the current health
    Ref<Image> bgFillImage;                     // the ghost of the health just lost
    Ref<RectTransform> barHolder;

    float hideTimestamp = 0.0f;  // game time after which the bar hides
    Ref<VehicleUnit> unit;       // the car, above the bar
    CanvasVisibilityController* visibility = nullptr;  // on the bar's canvas or below it
    TweenHandle bgFadeTween;
    RoutineHandle updateRoutine;
    bool following = true;  // off while the car is destroyed

    // Places the bar over its car now (what the placement routine does at the end of every frame).
    void PlaceBar();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateFill();
    void StartPlacement();
    Routine Place();
    void OnDamaged(VehicleUnit* damaged, CollisionDamage damageArgs);
    void OnRepaired(VehicleUnit* repaired, float healthChange);
    void OnDestroyed(VehicleUnit* destroyed);
    void OnRespawned(VehicleUnit* respawned);
};

// Adds the bar to a car's root (the object with its VehicleUnit): a screen-space canvas "Health Bar"
// with a fading group (hidden at first), the bar's back, ghost and fill, and the controller with the
// colour, show duration, offset and size of content/tuning/car_feedback.json. Called by the opponent's
// car template (and by the player's, optionally: the player never hits it).
HealthBarController* AddHealthBar(GameObject& root);

}  // namespace zemba
