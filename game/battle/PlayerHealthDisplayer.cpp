/*
 * Joins two paths that share the followed car. The car's events drive the fill and the ghost,
 * while one endless routine moves the bar. Initialize must name a car before either does anything,
 * and may be called again to change it.
 */
#include "game/battle/PlayerHealthDisplayer.h"

#include "engine/core/World.h"
#include "game/battle/HudCamera.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void PlayerHealthDisplayer::Subscribe(VehicleUnit* vehicle, bool add) {
    if (!vehicle) return;
    if (add) {
        vehicle->VehicleUnitDamagedEvent.Add(this, &PlayerHealthDisplayer::OnDamaged);
        vehicle->VehicleUnitRepairedEvent.Add(this, &PlayerHealthDisplayer::OnRepaired);
        vehicle->VehicleUnitRespawnedEvent.Add(this, &PlayerHealthDisplayer::OnRespawned);
    } else {
        vehicle->VehicleUnitDamagedEvent.Remove(this, &PlayerHealthDisplayer::OnDamaged);
        vehicle->VehicleUnitRepairedEvent.Remove(this, &PlayerHealthDisplayer::OnRepaired);
        vehicle->VehicleUnitRespawnedEvent.Remove(this, &PlayerHealthDisplayer::OnRespawned);
    }
}

void PlayerHealthDisplayer::Initialize(VehicleUnit* playerVehicle) {
    // Leaving the old car first also means that a second call with the same car does not subscribe
    // twice.
    Subscribe(followed.Get(), false);
    followed = playerVehicle;
    Subscribe(playerVehicle, true);
    UpdateFill();
    // One loop is enough for later cars too, as PlaceBar reads the followed car afresh each time.
    if (!IsRoutineRunning(followRoutine)) followRoutine = StartRoutine(Follow());
}

void PlayerHealthDisplayer::OnDestroy() {
    Subscribe(followed.Get(), false);
    followed.Reset();
}

void PlayerHealthDisplayer::UpdateFill() {
    const VehicleUnit* vehicle = followed.Get();
    Image* fill = fillImage.Get();
    // Written as a negation so that a maximum of zero, a negative one and NaN all stop before the
    // division.
    if (!vehicle || !fill || !(vehicle->maxHP > 0.0f)) return;
    fill->SetFillAmount(vehicle->currentHP / vehicle->maxHP);
}

void PlayerHealthDisplayer::OnDamaged(VehicleUnit*, CollisionDamage) {
    // A fade still running from the previous hit would go on writing the same alpha.
    bgFadeTween.Kill();
    Image* ghost = bgFillImage.Get();
    if (ghost) {
        // The ghost copies the fill before UpdateFill lowers it: on a hit from 80 to 50 of 100, it
        // shows 0.8 and fades while the fill drops to 0.5.
        if (const Image* fill = fillImage.Get()) ghost->SetFillAmount(fill->fillAmount());
        bgFadeTween = World::Current()
                          .tweens()
                          .To<float>(ghost, [ghost] { return ghost->alpha(); }, [ghost](float a) { ghost->SetAlpha(a); }, 0.0f, GHOST_FADE)
                          .From(1.0f);
    }
    UpdateFill();
}

void PlayerHealthDisplayer::OnRepaired(VehicleUnit*, float) { UpdateFill(); }

void PlayerHealthDisplayer::OnRespawned(VehicleUnit*) { UpdateFill(); }

void PlayerHealthDisplayer::PlaceBar() {
    const VehicleUnit* vehicle = followed.Get();
    RectTransform* holder = barHolder.Get();
    const Camera* cam = HudCamera();
    if (!vehicle || !holder || !cam) return;
    // The camera's up axis, not the world's, keeps the bar below the car on screen at any camera
    // pitch.
    const glm::vec3 below = vehicle->transform().position() - BELOW_CAR * cam->transform().up();
    const glm::vec3 screen = cam->WorldToScreenPoint(below);
    holder->transform().SetPosition({screen.x, screen.y, 0.0f});
}

Routine PlayerHealthDisplayer::Follow() {
    co_await NextFrame{};
    for (;;) {
        co_await WaitForEndOfFrame{};
        PlaceBar();
    }
}

}  // namespace zemba
