/*
 * Keeps a turret's canvas in step with the TurretController above it. The reload event only stores
 * the start time and shows the ring. LateUpdate then works out the progress from that time each
 * frame and polls the bullet count and clip size, rewriting the text when either differs.
 */
#include "game/turret/TurretIndicator.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CameraManager.h"
#include "game/turret/TurretController.h"

namespace zemba {

void TurretIndicator::Awake() {
    turret = GetComponentInParent<TurretController>(true);
    if (TurretController* t = turret.Get()) t->ReloadStartedEvent.Add(this, &TurretIndicator::OnReloadStarted);
    SetFillShown(false);
}

void TurretIndicator::OnDestroy() {
    if (TurretController* t = turret.Get()) t->ReloadStartedEvent.Remove(this, &TurretIndicator::OnReloadStarted);
}

void TurretIndicator::OnReloadStarted(TurretController*, float startTimestamp) {
    reloadStartTimestamp = startTimestamp;
    isReloading = true;
    SetFillShown(true);
}

void TurretIndicator::SetFillShown(bool shown) {
    if (Image* fill = fillImage.Get()) fill->SetEnabled(shown);
}

void TurretIndicator::LateUpdate() {
    Camera* cam = CameraManager::HasInstance() ? CameraManager::instance()->mainCam.Get() : nullptr;
    if (!cam) cam = Camera::main();
    if (cam) transform().SetRotation(cam->transform().rotation());

    const TurretController* t = turret.Get();
    if (!t) return;
    if (isReloading) {
        // With a cooldown of 1.5 s, 0.75 s after the start gives 0.5. A cooldown of zero or less
        // gives 2, which avoids the division and counts as finished, so the ring is hidden in the
        // same pass.
        const float progress = t->reloadCooldown > 0.0f ? (Time::time() - reloadStartTimestamp) / t->reloadCooldown : 2.0f;
        if (Image* fill = fillImage.Get()) fill->SetFillAmount(progress);
        if (progress > 1.0f) SetFillShown(false);
    }
    const int clip = t->configuration ? t->configuration->parameters.clipSize : 0;
    // Both shown values start at -1, so even 0/0 is written on the first pass.
    if (t->currentBullets == shownBullets && clip == shownClip) return;
    shownBullets = t->currentBullets;
    shownClip = clip;
    if (RichTextLabel* counter = bulletCounter.Get()) counter->SetText(std::to_string(shownBullets) + "/" + std::to_string(shownClip));
}

}  // namespace zemba
