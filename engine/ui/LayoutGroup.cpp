/*
 * Keeps the list of enabled layout groups and places a group's children in a line. ApplyLayout
 * goes over the children twice: the first pass adds up their sizes to find the free space, the
 * second sets anchors, size and position through each child's RectTransform. The list holds plain
 * pointers it does not own, so a group has to leave it before it dies.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace zemba {
namespace {
std::vector<LayoutGroup*> g_groups;

// Alignment as fractions of the free space: column 0 / 0.5 / 1 (left to right), row 0 / 0.5 / 1 (top down).
float Column(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Relies on TextAnchor counting row by row, three to a row: value 5 gives row 1, or 0.5, and
// column 2, or 1.0.
float Row(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }
}  // namespace

const std::vector<LayoutGroup*>& LayoutGroup::enabledGroups() { return g_groups; }

void LayoutGroup::Awake() { RectTransform::Require(gameObject()); }
void LayoutGroup::OnEnable() {
    if (std::find(g_groups.begin(), g_groups.end(), this) == g_groups.end()) g_groups.push_back(this);
}
void LayoutGroup::OnDisable() { std::erase(g_groups, this); }
void LayoutGroup::OnDestroy() { std::erase(g_groups, this); }

void LayoutGroup::ApplyLayout() {
    const RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    const Rect r = self->rect();
    const Transform& t = transform();

    // Sizes first: the children keep theirs, whatever their anchors were.
    float total = 0.0f;
    int n = 0;
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        const RectTransform* rt = child.GetComponent<RectTransform>();
        if (!rt || !child.activeSelf()) continue;
        const Rect cr = rt->rect();
        total += isVertical ? cr.height : cr.width;
        ++n;
    }
    if (n == 0) return;
    // n children have n - 1 gaps. If the total exceeds the inner size the free space is negative,
    // and a centred line overflows equally at both ends.
    total += gap * static_cast<float>(n - 1);

    const float innerW = r.width - pad.left - pad.right;
    const float innerH = r.height - pad.top - pad.bottom;
    const float col = Column(alignment), row = Row(alignment);
    // Offsets from the group's top-left corner, x to the right and y downward.
    float along = isVertical ? pad.top + (innerH - total) * row : pad.left + (innerW - total) * col;

    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        RectTransform* rt = child.GetComponent<RectTransform>();
        // Must skip the same children as the first pass, or the total would not match the line.
        if (!rt || !child.activeSelf()) continue;
        // Read before the anchors change, because a stretched child's size depends on them.
        const glm::vec2 size = rt->rect().size();
        const float x = isVertical ? pad.left + (innerW - size.x) * col : along;
        const float y = isVertical ? along : pad.top + (innerH - size.y) * row;
        along += (isVertical ? size.y : size.x) + gap;

        rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->SetSizeDelta(size);
        const glm::vec2 p = rt->pivot();
        // Turns the top-left offset into a pivot position with y up: x 10, y 20, size 100 by 40
        // and pivot 0.5, 0.5 give (60, -40).
        rt->SetAnchoredPosition({x + p.x * size.x, -(y + (1.0f - p.y) * size.y)});
    }
}

}  // namespace zemba
