// Horizontal and vertical layout groups: they place their active child rects in a row or a column,
// with padding and spacing, aligned inside the group's rect. Children keep their own sizes; the group
// owns their positions (and pins their anchors to the group's top-left corner). The placement happens
// in the layout pass (Canvas::ForceUpdateCanvases, once a frame before drawing), so a change of spacing,
// padding, alignment or children shows from the next pass on.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace zemba {

class RectTransform;

struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

class LayoutGroup : public Component {
public:
    float spacing() const { return gap; }
    void SetSpacing(float value) { gap = value; }
    const RectOffset& padding() const { return pad; }
    void SetPadding(RectOffset value) { pad = value; }
    TextAnchor childAlignment() const { return alignment; }
    void SetChildAlignment(TextAnchor value) { alignment = value; }

    // Places the children now (the layout pass calls this for every active group).
    void ApplyLayout();

    // Every enabled layout group, in the order they were enabled.
    static const std::vector<LayoutGroup*>& enabledGroups();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit LayoutGroup(bool vertical) : isVertical(vertical) {}
    LayoutGroup(const LayoutGroup& other) = default;

private:
    bool isVertical;
    float gap = 0.0f;
    RectOffset pad;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

}  // namespace zemba
