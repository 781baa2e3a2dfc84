// A scene-level switcher between four panels (main menu, game, success, fail) driven by the level
// events, with a full-screen fader.
#pragma once

#include <array>
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class CanvasGroup;
class Image;
class RichTextLabel;

class CanvasManager : public MonoSingleton<CanvasManager> {
public:
    enum class PanelType { MainMenu = 0, Game = 1, Success = 2, Fail = 3 };

    Ref<CanvasGroup> mainMenuCanvasGroup, gameCanvasGroup, successCanvasGroup, failCanvasGroup;  // authored
    Ref<Image> screenFader;       // authored
    Ref<RichTextLabel> levelText; // authored; not written here

    static constexpr float PANEL_FADE_SECONDS = 0.75f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowPanel(PanelType id);
    void FadeInScreen(float duration, std::function<void()> callback);
    void FadeOutScreen(float duration, std::function<void()> callback);
    void OnTapRestart() { FadeOutScreen(1.0f, nullptr); }
    void OnTapContinue() { FadeOutScreen(1.0f, nullptr); }

private:
    void FadeScreen(float from, float to, float duration, std::function<void()> callback);
    std::array<Ref<CanvasGroup>, 4> canvasArray;
    Ref<Component> subscribedTo;
    ListenerId startedListener = 0, successListener = 0, failedListener = 0;
};

// Keeps one UI input dispatcher when scenes bring their own: a later one removes its own object.
class EventSystemDisposer : public Component {
public:
    void Start() override;
};

}  // namespace zemba
