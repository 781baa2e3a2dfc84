// Buttons that ask a panel switcher for a switch: a click of the UI button on the same object calls
// SwitchCanvasTo(targetCanvas) on the switcher of the enumeration (nothing while none exists or it is
// blocked). The shop's tab buttons also show whether their tab is the chosen one: background sprite,
// label colour and height, applied for the starting tab before the switcher's first switch.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class Image;
class RichTextLabel;
class RectTransform;

template <class T>
class BaseSwitchButton : public Component {
public:
    T targetCanvas{};  // authored

    void Start() override { SetUp(); }
    void OnDestroy() override {
        if (Button* b = button.Get()) b->onClick.Remove(clickListener);
        TearDown();
    }

protected:
    BaseSwitchButton() = default;
    // The set-up before the first frame; an override calls this one first.
    virtual void SetUp() {
        button = GetComponent<Button>();
        if (Button* b = button.Get()) clickListener = b->onClick.Add([this] {
            if (BaseCanvasSwitcher<T>* s = BaseCanvasSwitcher<T>::instance()) s->SwitchCanvasTo(targetCanvas);
        });
    }
    virtual void TearDown() {}

private:
    Ref<Button> button;
    ListenerId clickListener = 0;
};

class MainCanvasSwitchButton final : public BaseSwitchButton<MainCanvasType> {};

class ShopCanvasSwitchButton final : public BaseSwitchButton<ShopCanvasType> {
public:
    // ---- authored ----
    std::string activeSprite, deactiveSprite;
    glm::vec4 activeLabelColor{1.0f}, inactiveLabelColor{1.0f};
    glm::vec2 sizes{100.0f, 120.0f};  // x: height unselected, y: height selected

    void Awake() override;

protected:
    void SetUp() override;
    void TearDown() override { subscription.Unsubscribe(); }

private:
    // Shows `type` as the chosen tab (or not).
    void ApplyTab(ShopCanvasType type);
    Image* image = nullptr;            // on this object
    RichTextLabel* label = nullptr;    // an owned child
    RectTransform* rect = nullptr;     // on this object
    CanvasSwitchSubscription<ShopCanvasType> subscription;
};

}  // namespace zemba
