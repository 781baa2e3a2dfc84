/*
 * Keeps a screen-space bar in step with the health and position of the car above it in the tree.
 * The unit's events drive the fill, the ghost and the showing, while one routine, started in
 * Start, moves the bar at the end of each frame and hides it when its time is up. The two sides
 * meet in hideTimestamp, which a hit pushes forward, and in `following`, which destruction clears
 * and a respawn sets again. AddHealthBar builds the canvas and images and connects them to the
 * controller.
 */
#include "game/car/HealthBarController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/framework/CameraManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace {

// Asked anew at each placement, so a change of camera is followed; the engine's main camera serves
// when the manager is absent or holds none.
const Camera* MainCamera() {
    if (const CameraManager* m = CameraManager::instance())
        if (const Camera* c = m->mainCam.Get()) return c;
    return Camera::main();
}

// Damage without a source object, or whose source has no PlayerVehicleDriver on that same object,
// does not count as the player's.
bool DealtByThePlayer(const CollisionDamage& damageArgs) {
    const GameObject* source = damageArgs.source.Get();
    return source && source->GetComponent<PlayerVehicleDriver>();
}

}  // namespace

void HealthBarController::Awake() {
    unit = GetComponentInParent<VehicleUnit>(true);
    visibility = GetComponentInChildren<CanvasVisibilityController>(true);
    if (VehicleUnit* u = unit.Get()) {
        u->VehicleUnitDamagedEvent.Add(this, &HealthBarController::OnDamaged);
        u->VehicleUnitRepairedEvent.Add(this, &HealthBarController::OnRepaired);
        u->VehicleUnitDestroyedEvent.Add(this, &HealthBarController::OnDestroyed);
        u->VehicleUnitRespawnedEvent.Add(this, &HealthBarController::OnRespawned);
    }
    if (Image* fill = fillImage.Get()) fill->SetColor(color);
}

void HealthBarController::Start() {
    UpdateFill();
    StartPlacement();
}

void HealthBarController::OnDestroy() {
    if (VehicleUnit* u = unit.Get()) {
        u->VehicleUnitDamagedEvent.Remove(this, &HealthBarController::OnDamaged);
        u->VehicleUnitRepairedEvent.Remove(this, &HealthBarController::OnRepaired);
        u->VehicleUnitDestroyedEvent.Remove(this, &HealthBarController::OnDestroyed);
        u->VehicleUnitRespawnedEvent.Remove(this, &HealthBarController::OnRespawned);
    }
}

void HealthBarController::UpdateFill() {
    const VehicleUnit* u = unit.Get();
    Image* fill = fillImage.Get();
    // 30 of 120 points fill a quarter of the bar. A maximum of zero would divide by zero, so the
    // fill then stays as it was.
    if (u && fill && u->maxHP > 0.0f) fill->SetFillAmount(u->currentHP / u->maxHP);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] placement

void HealthBarController::StartPlacement() {
    // A respawn calls this again while the routine normally still runs; the check keeps two
    // routines from placing the same bar.
    if (!IsRoutineRunning(updateRoutine)) updateRoutine = StartRoutine(Place());
}

Routine HealthBarController::Place() {
    for (;;) {
        // Waiting first means that the `continue` below still gives up the frame instead of
        // spinning, and that the bar is placed after the frame's updates.
        co_await WaitForEndOfFrame{};
        if (!following) continue;
        PlaceBar();
        if (Time::time() > hideTimestamp && visibility) visibility->Hide();
    }
}

void HealthBarController::PlaceBar() {
    const VehicleUnit* u = unit.Get();
    RectTransform* holder = barHolder.Get();
    const Camera* cam = MainCamera();
    if (!u || !holder || !cam) return;
    // The offset is taken along the camera's up and not the world's, so a positive one lowers the
    // bar on screen however the camera is tilted. The depth of the screen point is dropped below.
    const glm::vec3 screen = cam->WorldToScreenPoint(u->transform().position() - cam->transform().up() * offset);
    holder->transform().SetPosition({screen.x, screen.y, 0.0f});
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the car's events

void HealthBarController::OnDamaged(VehicleUnit* damaged, CollisionDamage damageArgs) {
    if (!damaged->IsValid()) return;
    // A fade still running from an earlier hit would go on writing the same alpha as the new one.
    bgFadeTween.Kill();
    if (Image* ghost = bgFillImage.Get()) {
        // The ghost must copy the fill before UpdateFill lowers it. A hit from 100 to 70 of 100
        // leaves the ghost at 1.0 and the fill at 0.7, so the strip between them shows the loss.
        if (const Image* fill = fillImage.Get()) ghost->SetFillAmount(fill->fillAmount());
        bgFadeTween = World::Current()
                          .tweens()
                          .To<float>(
                              ghost, [ghost] { return ghost->alpha(); }, [ghost](float a) { ghost->SetAlpha(a); }, 0.0f,
                              GHOST_FADE_DURATION)
                          .From(1.0f);
    }
    UpdateFill();
    if (!DealtByThePlayer(damageArgs)) return;
    if (visibility) visibility->Show();
    // Each hit by the player restarts the wait: with 3 seconds, hits at times 10 and 12 keep the
    // bar up until 15.
    hideTimestamp = Time::time() + showDuration;
    ShowDamageRequestedEvent.Invoke(damageArgs, damaged->transform().position());
}

void HealthBarController::OnRepaired(VehicleUnit*, float) { UpdateFill(); }

void HealthBarController::OnDestroyed(VehicleUnit* destroyed) {
    UpdateFill();
    // The routine skips its timed hiding as well while this is off, so the bar is hidden directly
    // here.
    following = false;
    if (visibility) visibility->Hide();
    ShowDestroyedRequestedEvent.Invoke(destroyed->transform().position());
}

void HealthBarController::OnRespawned(VehicleUnit*) {
    UpdateFill();
    following = true;
    StartPlacement();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the car templates' call

HealthBarController* AddHealthBar(GameObject& root) {
    const CarFeedbackTuning::HealthBar& tuning = CarFeedbackTuning::Get().healthBar;
    CreationBatch batch;
    // The canvas hangs below the car's root, which is how the controller's upward search in Awake
    // finds the unit.
    GameObject* canvas = UiBuilder::ScreenCanvas("Health Bar", 0, &root.transform());
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    canvas->AddComponent<CanvasVisibilityController>()->startHidden = true;
    GameObject* holder = UiBuilder::Rect("Bar", canvas->transform(), {{0.0f, 0.0f}, {0.0f, 0.0f}, tuning.size, {0.0f, 0.0f}});
    const RectLayout stretch = RectLayout::Stretch();
    // Filled horizontally from the left, so a smaller fill amount shortens the image at its right
    // end. It ignores the pointer, as the whole group does.
    auto filled = [&](const char* name, glm::vec4 tint, const char* sprite) {
        Image* image = UiBuilder::Panel(name, holder->transform(), stretch, tint, sprite);
        image->SetRaycastTarget(false);
        image->type = ImageType::Filled;
        image->fillMethod = FillMethod::Horizontal;
        image->fillOrigin = static_cast<int>(OriginHorizontal::Left);
        return image;
    };
    UiBuilder::Panel("Back", holder->transform(), stretch, glm::vec4(1.0f), "health_bar_back")->SetRaycastTarget(false);
    // The images are created from back to front. The ghost starts with alpha 0 and is seen only
    // once a hit starts its fade.
    Image* ghost = filled("Ghost", glm::vec4(glm::vec3(tuning.ghostColor), 0.0f), "health_bar_fill");
    Image* fill = filled("Fill", tuning.color, "health_bar_fill");

    auto bar = std::make_unique<HealthBarController>();
    bar->color = tuning.color;
    bar->showDuration = tuning.showDuration;
    bar->offset = tuning.offset;
    // The images are set before the component is added, since Awake colours the fill.
    bar->fillImage = fill;
    bar->bgFillImage = ghost;
    bar->barHolder = &RectTransform::Require(*holder);
    return static_cast<HealthBarController*>(canvas->AddComponent(std::move(bar)));
}

}  // namespace zemba
