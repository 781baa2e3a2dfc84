/*
 * Builds the objects that the two indicator managers work on. The marker side makes a manager with
 * two flat quads below it and fills in its references. The arrow side is split: a prefab and its
 * pool recipe describe one arrow, while the builder makes only the layer and its manager, which
 * requests arrows from the pool as targets are tracked.
 */
#include "game/battle/TargetIndicators.h"

#include <memory>

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/battle/TargetTrackerManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/rendering/PrimitiveMeshes.h"

namespace zemba {
namespace {

constexpr glm::vec4 FOE_RED{1.0f, 0.4f, 0.35f, 1.0f};  // the foe counter's icon
// The arrow sprite is 96 x 112 pixels, pointing up; its tip is at the pivot, so a rotated arrow lies
// inward of the point it is placed at.
constexpr glm::vec2 ARROW_SIZE{54.0f, 63.0f};
// 54 x 63 keeps the sprite's 96 to 112 proportion. At 0.95 of the height, about 60 of the 63 units
// lie behind the pivot, on the side towards the screen's centre.
constexpr glm::vec2 ARROW_PIVOT{0.5f, 0.95f};
constexpr int ARROWS_UP_FRONT = 4;  // the most opponents a level has
// Across a car (about 2.6 x 4.8 units) with room to read round it.
constexpr float MARKER_SIZE = 6.4f;

GameObject* Marker(const char* name, const char* material, Transform& parent) {
    // Both markers share this one mesh; they differ only in material and name.
    static const std::shared_ptr<Mesh> quad = PrimitiveMeshes::Tile(1.0f);
    GameObject* marker = GameObject::Create(name, &parent);
    // The one-unit tile becomes 6.4 x 6.4, which leaves about 0.8 beyond each end of a 4.8 long
    // car and 1.9 beyond each side.
    marker->transform().SetLocalScale({MARKER_SIZE, 1.0f, MARKER_SIZE});
    auto* renderer = marker->AddComponent<MeshRenderer>();
    renderer->SetSharedMesh(quad);
    renderer->sharedMaterial = material;
    renderer->castShadows = false;
    return marker;
}

}  // namespace

std::uint32_t ArenaGroundMask() { return Physics::GetMask({"Default", "Environment"}); }

Prefab TargetArrowPrefab() {
    return Prefab{"TargetArrow", [] {
        GameObject* root = GameObject::Create("TargetArrow");
        RectTransform& rect = RectTransform::Require(*root);
        rect.SetSizeDelta(ARROW_SIZE);
        rect.SetPivot(ARROW_PIVOT);
        // TargetTrackerManager requests arrows as this type and gives them back through its
        // Dispose.
        root->AddComponent<StandardPoolable>();
        auto* group = root->AddComponent<CanvasGroup>();
        group->blocksRaycasts = false;
        group->interactable = false;
        // An arrow must not show before its target is known to be near or past the screen's edge.
        root->AddComponent<CanvasVisibilityController>()->startHidden = true;
        Image* arrow = UiBuilder::Panel("Icon", root->transform(), RectLayout::Stretch(), FOE_RED, "arrow");
        arrow->SetRaycastTarget(false);
        return root;
    }};
}

const PoolRecipe& TargetArrowRecipe() {
    static const PoolRecipe recipe{"target arrow", ARROWS_UP_FRONT, TargetArrowPrefab()};
    return recipe;
}

TargetIndicatorManager* BuildTargetIndicatorManager(std::uint32_t groundMask) {
    CreationBatch batch;
    GameObject* root = GameObject::Create("TargetIndicators");
    auto* manager = root->AddComponent<TargetIndicatorManager>();
    manager->groundMask = groundMask;
    // The manager's Awake hides the markers through these two fields, so both are filled in while
    // the batch is open.
    manager->playerIndicator = &Marker("PlayerTargetMarker", "Target Marker", root->transform())->transform();
    manager->enemyIndicator = &Marker("ThreatMarker", "Threat Marker", root->transform())->transform();
    return manager;
}

TargetTrackerManager* BuildTargetTrackerManager(Transform& hudCanvas, const PoolRecipe& arrowRecipe) {
    CreationBatch batch;
    GameObject* layer = UiBuilder::Rect("TargetArrows", hudCanvas, RectLayout::Stretch());
    auto* manager = layer->AddComponent<TargetTrackerManager>();
    manager->parentCanvas = &RectTransform::Require(*layer);
    // Only the address is kept, so a recipe passed in has to outlive the manager; the default one
    // is static and does.
    manager->iconRecipe = &arrowRecipe;
    return manager;
}

}  // namespace zemba
