/*
 * Answers questions about the canvas groups over an object by walking its Transform parents up to
 * the root. Nothing is cached, so a changed alpha or switch shows in the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace zemba {
namespace {
// Calls f(group) for each enabled group from `object` upward, until f returns false or a group ignores
// its parents.
template <class F>
void WalkGroups(const GameObject& object, F&& f) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().AllComponents()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->enabled()) continue;
            // f runs before the flag is tested, so a group that ignores its parents still has its
            // own say.
            if (!f(*g) || g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

void CanvasGroup::SetAlpha(float value) { opacity = std::isnan(value) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, value)); }

float CanvasGroup::GroupAlpha(const GameObject& object) {
    float a = 1.0f;
    WalkGroups(object, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allowed = true;
    // The lambda stores the switch and returns it, so the walk stops at the first false; with no
    // groups the answer stays true.
    WalkGroups(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

}  // namespace zemba
