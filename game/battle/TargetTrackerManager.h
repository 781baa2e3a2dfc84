// The edge arrows: every opponent has an arrow on the HUD that sits at the screen's edge, pointing from
// the screen centre toward the opponent, and fades in while the opponent is near the edge or off the
// screen. Opponents are tracked from their start of play (EnemyVehicleTracker) until their car is
// destroyed, or, failing that, until their scene object is gone. Arrows come from a pool and go back
// to it with their target.
//
// Decisions:
// - A point behind the camera is mirrored through the screen centre (which undoes the perspective
//   projection's own mirror, so a car behind and to the right reads on the right), then pushed out past
//   the screen's edge along the same direction: a car behind the camera is never on screen, even when
//   it sits right behind it. A car straight behind points down.
// - Tracking a target that already has an arrow changes nothing: one car, one arrow.
// - The arrow turns about the screen normal only, so its art is never seen from the back.
// - Positions are in screen pixels, as the HUD canvas's world space is; the margin is 5 % of the
//   screen's width on every edge, and the arrow fades in within one and a half margins of an edge.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

struct PoolRecipe;
class StandardPoolable;
class Transform;

// Where an arrow goes for a target at a screen point.
struct EdgeArrowPose {
    glm::vec2 position{0.0f};  // screen pixels, inside the margins
    float angle = 0.0f;        // degrees counter-clockwise on screen; 0 points up
    bool shown = false;        // the target is near an edge, off the screen or behind the camera
};

class TargetTrackerManager : public MonoSingleton<TargetTrackerManager> {
public:
    static constexpr std::size_t PAIR_CAPACITY = 100;
    static constexpr float MARGIN = 0.05f;    // screen widths between an arrow and the edge
    static constexpr float EDGE_BAND = 1.5f;  // margins from an edge within which the arrow shows

    // One tracked target and its arrow.
    struct TargetIndicatorPair {
        Ref<Transform> target;
        Ref<RectTransform> indicator;
        Ref<Camera> camera;  // the main camera when the pair was made
        Ref<CanvasVisibilityController> indicatorVisibility;

        TargetIndicatorPair(Transform* target, RectTransform* indicator);
        void UpdateIndicatorPosition() const;
    };

    // ---- authored ----
    Ref<RectTransform> parentCanvas;         // the HUD layer the arrows are placed on
    const PoolRecipe* iconRecipe = nullptr;  // a data asset: the arrow's pool, among the scene's pools

    // The arrow's pose for a target projected to `screenPoint` (x, y in pixels, z the view depth) on a
    // screen of `width` x `height` pixels.
    static EdgeArrowPose Place(glm::vec3 screenPoint, int width, int height);

    void StartTrackingTarget(Transform* target);
    // Every pair of `target` loses its arrow; none: every pair whose target no longer exists.
    void StopTrackingTarget(Transform* target);

    const std::vector<TargetIndicatorPair>& trackedPairs() const { return pairs; }

    void Awake() override;
    void LateUpdate() override;

private:
    static void ReturnArrow(const TargetIndicatorPair& pair);

    std::vector<TargetIndicatorPair> pairs;
};

}  // namespace zemba
