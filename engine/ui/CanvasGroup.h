// Canvas groups: one opacity and two switches for a whole UI subtree (a panel). The effective alpha of
// an element is the product of the alphas of the enabled groups on it and above it; whether it takes
// pointers or can be interacted with is the conjunction of their switches. A group marked
// ignoreParentGroups ends the walk: groups above it have no say. Disabled groups have no effect.
#pragma once

#include "engine/core/Component.h"

namespace zemba {

class GameObject;

class CanvasGroup : public Clonable<CanvasGroup> {
public:
    float alpha() const { return opacity; }
    void SetAlpha(float value);  // clamped to 0..1; NaN reads as 0
    bool interactable = true;
    bool blocksRaycasts = true;  // false lets pointers through to whatever is behind the subtree
    bool ignoreParentGroups = false;

    // Over the groups on `object` and its ancestors:
    static float GroupAlpha(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);

private:
    float opacity = 1.0f;
};

}  // namespace zemba
