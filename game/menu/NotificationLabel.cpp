/*
 * Lights or hides an image depending on whether at least one watched component can be afforded.
 * Awake collects the components and hooks their change events, Start begins a routine that does a
 * first redraw and starts the pulse, and after that each event leads back to Redraw. OnDestroy
 * undoes the hooks.
 */
#include "game/menu/NotificationLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "game/garage/IAffordable.h"

namespace zemba {

void NotificationLabel::Awake() {
    image = GetComponent<Image>();
    GameObject* holder = affordableHolder.Get();
    if (!holder) return;
    std::vector<Component*> found;
    holder->GetComponentsInChildren(found, false);
    for (Component* c : found) {
        auto* affordable = dynamic_cast<IAffordable*>(c);
        if (!affordable) continue;
        affordables.emplace_back(c);
        RedrawOn(*c, affordable->StateChangedEvent);
    }
}

void NotificationLabel::Start() { StartRoutine(BeginPulsing()); }

Routine NotificationLabel::BeginPulsing() {
    // The first redraw waits two frames, though a state change hooked in Awake may trigger one
    // sooner.
    co_await NextFrame{};
    co_await NextFrame{};
    Redraw();
    World::Current()
                .tweens()
                .To<glm::vec3>(this, [this] { return transform().localScale(); },
                               [this](glm::vec3 s) { transform().SetLocalScale(s); }, glm::vec3(PULSE_MAX), PULSE_SECONDS)
                .From(glm::vec3(PULSE_MIN))
                .SetEase(Ease::InOutCubic)
                .SetLoops(-1, LoopType::Yoyo);
}

void NotificationLabel::Redraw() {
    bool any = false;
    for (const Ref<Component>& r : affordables) {
        // The cast of a null pointer yields null, so an entry whose Ref is empty counts as not
        // affordable.
        const auto* a = dynamic_cast<const IAffordable*>(r.Get());
        if (a && a->CanAfford()) {
            any = true;
            break;
        }
    }
    // Hiding works through alpha 0 rather than deactivation, and isLit reads that alpha back.
    if (image) image->SetColor(any ? glm::vec4(1.0f) : glm::vec4(0.0f));
}

bool NotificationLabel::isLit() const { return image && image->color().a > 0.0f; }

void NotificationLabel::OnDestroy() {
    // Each remover captures a plain reference to an event inside its owner, so it may run only
    // while the owner's Ref still resolves.
    for (Hook& h : hooks)
        if (h.owner) h.remove();
    hooks.clear();
}

}  // namespace zemba
