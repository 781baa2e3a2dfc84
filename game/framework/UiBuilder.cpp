/*
 * Builds UI objects in layers: Rect creates the object and applies its layout, while Panel and
 * Label each start from a Rect and add one component to it. ScreenCanvas makes the object such
 * rects can be placed under, and takes no layout.
 */
#include "game/framework/UiBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

namespace zemba {

GameObject* UiBuilder::ScreenCanvas(const std::string& name, int sortingOrder, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    RectTransform::Require(*go);
    return go;
}

// With the default layout both anchors meet at the parent's centre, so sizeDelta is the size
// itself, 100 by 100; with Stretch the anchors span the parent and a zero sizeDelta fills it.
GameObject* UiBuilder::Rect(const std::string& name, Transform& parent, const RectLayout& layout) {
    GameObject* go = GameObject::Create(name, &parent);
    RectTransform& r = RectTransform::Require(*go);
    r.SetAnchors(layout.anchorMin, layout.anchorMax);
    r.SetPivot(layout.pivot);
    r.SetSizeDelta(layout.sizeDelta);
    r.SetAnchoredPosition(layout.anchoredPosition);
    return go;
}

Image* UiBuilder::Panel(const std::string& name, Transform& parent, const RectLayout& layout, glm::vec4 color,
                        const std::string& sprite) {
    Image* image = Rect(name, parent, layout)->AddComponent<Image>();
    image->SetColor(color);
    if (!sprite.empty()) image->SetSprite(sprite);
    return image;
}

RichTextLabel* UiBuilder::Label(const std::string& name, Transform& parent, const RectLayout& layout, const std::string& text,
                                float fontSize, glm::vec4 color) {
    RichTextLabel* label = Rect(name, parent, layout)->AddComponent<RichTextLabel>(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    // Centred for every label; a caller that wants another alignment sets it on the returned
    // label.
    label->alignment = TextAnchor::MiddleCenter;
    return label;
}

}  // namespace zemba
