/*
 * Keeps one pooled arrow for each tracked target and poses it in LateUpdate. StartTrackingTarget
 * takes an arrow from the pool and pairs it with the target; StopTrackingTarget gives it back.
 * Place does the geometry from a screen point and the screen's size alone, and
 * UpdateIndicatorPosition applies the result to the arrow. The scene needs a PoolingManager, and
 * the layer and recipe must be set before tracking starts.
 */
#include "game/battle/TargetTrackerManager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "game/battle/HudCamera.h"
#include "game/framework/Pooling.h"

namespace zemba {

EdgeArrowPose TargetTrackerManager::Place(glm::vec3 screenPoint, int width, int height) {
    EdgeArrowPose pose;
    // A side below 2 would halve to a centre of 0, which the reach calculation divides by.
    if (width < 2 || height < 2) return pose;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const glm::vec2 centre{static_cast<float>(width / 2), static_cast<float>(height / 2)};
    glm::vec2 p{screenPoint.x, screenPoint.y};
    // A point behind the camera projects to the opposite side, so its direction has to be turned
    // round.
    if (screenPoint.z < 0.0f) {
        glm::vec2 d = centre - p;  // mirrored through the centre
        // A target directly behind has no sideways direction, so the arrow points down.
        if (!(glm::dot(d, d) > 1e-6f)) d = {0.0f, -1.0f};
        // Twice as far out as where the line from the centre along d leaves the screen.
        const float reach = std::max(std::fabs(d.x) / centre.x, std::fabs(d.y) / centre.y);
        // On a 1920 x 1080 screen with d = (480, 0), reach is 0.5 and p.x becomes 960 + 480 * 4 =
        // 2880. That is well off screen, so a target behind the camera gets its arrow even if it
        // projects near the middle.
        p = centre + d * (2.0f / reach);
    }
    const glm::vec2 toTarget = p - centre;
    // Measured anticlockwise from up, as the sprite points up: a target straight above gives 0,
    // one to the right -90, one to the left 90.
    pose.angle = glm::degrees(std::atan2(-toTarget.x, toTarget.y));
    const float margin = MARGIN * w;
    const float band = EDGE_BAND * margin;
    pose.shown = p.x < band || p.x > w - band || p.y < band || p.y > h - band;
    // The margin comes from the width on all four sides. Unlike std::clamp, this nesting stays
    // defined in a window so flat that the margin exceeds h - margin.
    pose.position = {std::min(std::max(p.x, margin), w - margin), std::min(std::max(p.y, margin), h - margin)};
    return pose;
}

TargetTrackerManager::TargetIndicatorPair::TargetIndicatorPair(Transform* target, RectTransform* indicator)
    : target(target), indicator(indicator), camera(HudCamera()) {
    if (indicator) indicatorVisibility = indicator->gameObject().GetComponentInChildren<CanvasVisibilityController>(true);
}

void TargetTrackerManager::TargetIndicatorPair::UpdateIndicatorPosition() const {
    const Transform* tracked = target.Get();
    RectTransform* arrow = indicator.Get();
    const Camera* cam = camera.Get();
    if (!tracked || !arrow || !cam) return;
    const EdgeArrowPose pose = Place(cam->WorldToScreenPoint(tracked->position()), Screen::width(), Screen::height());
    if (CanvasVisibilityController* fade = indicatorVisibility.Get()) {
        if (pose.shown)
            fade->Show();
        else
            fade->Hide();
    }
    arrow->transform().SetPosition({pose.position, 0.0f});
    arrow->SetLocalAngle(pose.angle);
}

void TargetTrackerManager::Awake() {
    MonoSingleton::Awake();
    pairs.reserve(PAIR_CAPACITY);
}

void TargetTrackerManager::StartTrackingTarget(Transform* target) {
    RectTransform* layer = parentCanvas.Get();
    PoolingManager* pools = PoolingManager::instance();
    if (!target || !layer || !pools || !iconRecipe) return;
    auto tracked = [target](const TargetIndicatorPair& p) { return p.target.Get() == target; };
    // A target already tracked keeps its arrow, so asking twice does not take a second one from
    // the pool.
    if (std::any_of(pairs.begin(), pairs.end(), tracked)) return;
    StandardPoolable* icon = pools->Request(*iconRecipe);
    if (!icon) return;
    RectTransform& arrow = RectTransform::Require(icon->gameObject());
    arrow.SetParent(&layer->transform(), true);
    const TargetIndicatorPair& pair = pairs.emplace_back(target, &arrow);
    // An arrow back from the pool may still be faded in from its last target.
    if (CanvasVisibilityController* fade = pair.indicatorVisibility.Get()) {
        fade->Hide();
        if (CanvasGroup* group = fade->group()) group->SetAlpha(0.0f);
    }
    // Poses the arrow at once instead of leaving it where its last use put it until the next
    // LateUpdate.
    pair.UpdateIndicatorPosition();
}

void TargetTrackerManager::StopTrackingTarget(Transform* target) {
    auto matches = [target](const TargetIndicatorPair& p) {
        const Transform* tracked = p.target.Get();
        // A null argument selects the pairs whose target has been destroyed, which is how
        // LateUpdate sweeps them out.
        return target ? tracked == target : tracked == nullptr;
    };
    // Arrows go back before the erase, because the pair holds the reference needed to return them.
    for (const TargetIndicatorPair& pair : pairs)
        if (matches(pair)) ReturnArrow(pair);
    std::erase_if(pairs, matches);
}

void TargetTrackerManager::ReturnArrow(const TargetIndicatorPair& pair) {
    RectTransform* arrow = pair.indicator.Get();
    if (!arrow) return;
    if (auto* poolable = arrow->gameObject().GetComponent<StandardPoolable>())
        poolable->Dispose();
    else
        Destroy(&arrow->gameObject());
}

void TargetTrackerManager::LateUpdate() {
    if (pairs.empty()) return;
    StopTrackingTarget(nullptr);
    for (const TargetIndicatorPair& pair : pairs) pair.UpdateIndicatorPosition();
}

}  // namespace zemba
