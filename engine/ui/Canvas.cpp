/*
 * Keeps a list of the enabled canvases and fits overlay root canvases to the screen. Enabling a
 * canvas registers it, and disabling or destroying it takes it out. Each LateUpdate a root first
 * syncs its rect, then applies the layout groups that belong to it, so layout runs on the current
 * screen size. Nested canvases skip both steps.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace zemba {
namespace {
// Non-owning pointers: a canvas must leave the list before it dies, or ForceUpdateCanvases would
// follow a dangling one.
std::vector<Canvas*> g_canvases;

}  // namespace

Canvas::Canvas(const Canvas& other)
    : Clonable<Canvas>(other), sortingOrder(other.sortingOrder), worldCamera(other.worldCamera), mode(other.mode),
      scale(other.scale) {}

const std::vector<Canvas*>& Canvas::enabledCanvases() { return g_canvases; }

void Canvas::Awake() { RectTransform::Require(gameObject()); }

void Canvas::OnEnable() {
    // The search keeps a canvas from being listed twice.
    if (std::find(g_canvases.begin(), g_canvases.end(), this) == g_canvases.end()) g_canvases.push_back(this);
    if (isRootCanvas()) SyncToScreen();
}

void Canvas::OnDisable() { std::erase(g_canvases, this); }
void Canvas::OnDestroy() { std::erase(g_canvases, this); }

void Canvas::LateUpdate() {
    if (!isRootCanvas()) return;
    SyncToScreen();
    for (LayoutGroup* g : LayoutGroup::enabledGroups()) {
        if (!g->isActiveAndEnabled()) continue;
        const RectTransform* rt = g->GetComponent<RectTransform>();
        if (rt && rt->canvas() == this) g->ApplyLayout();
    }
}

void Canvas::SetRenderMode(RenderMode value) {
    mode = value;
    if (isRootCanvas()) SyncToScreen();
}

void Canvas::SetScaleFactor(float value) {
    // Written as a negated test so that NaN is refused along with zero and negatives; SyncToScreen
    // divides by scale.
    if (!(value > 0.0f)) {
        Debug::LogWarning("Canvas '" + name() + "': scale factor " + std::to_string(value) +
                          " is not positive; keeping " + std::to_string(scale) + ".");
        return;
    }
    scale = value;
    if (isRootCanvas()) SyncToScreen();
}

Camera* Canvas::eventCamera() const {
    if (Camera* c = worldCamera.Get()) return c;
    return Camera::main();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // The walk goes on past the first match, so the topmost canvas wins; with none above, the
    // result is this one.
    const Canvas* found = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return const_cast<Canvas*>(found);
}

RectTransform& Canvas::rectTransform() const { return RectTransform::Require(gameObject()); }

void Canvas::SyncToScreen() {
    // In other modes the transform is left as it stands.
    if (mode != RenderMode::ScreenSpaceOverlay) return;
    RectTransform& rt = rectTransform();
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // The root sits at the screen centre, scaled so one canvas unit is scaleFactor pixels: world
    // positions below it are then screen pixels.
    rt.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt.SetPivot({0.5f, 0.5f});
    // A 1920 x 1080 screen at scale 2 gives 960 x 540 units, which the local scale below turns
    // back into 1920 x 1080 pixels.
    rt.SetSizeDelta(screen / scale);
    Transform& t = transform();
    const glm::vec3 centre(screen * 0.5f, 0.0f);
    if (t.position() != centre) t.SetPosition(centre);
    if (t.rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (t.localScale() != glm::vec3(scale)) t.SetLocalScale(glm::vec3(scale));
}

// Syncs the roots before applying any group, without waiting for LateUpdate.
void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : g_canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) c->SyncToScreen();
    for (LayoutGroup* g : LayoutGroup::enabledGroups())
        if (g->isActiveAndEnabled()) g->ApplyLayout();
}

}  // namespace zemba
