/*
 * Switches between the menu, game, success and fail panels and fades the whole screen through one
 * image. Awake gathers the panels and shows the main menu; Start then subscribes to the game
 * manager, whose level events choose the later panels through ShowPanel. Panel fades and screen
 * fades both run on the world's tween engine, where a new fade first ends the one running on the
 * same target.
 */
#include "game/framework/CanvasManager.h"

#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/Image.h"
#include "game/framework/GameManager.h"
#include "game/framework/Logger.h"

namespace zemba {
namespace {

TweenHandle FadeGroup(CanvasGroup* g, float to, float duration) {
    TweenEngine& tweens = World::Current().tweens();
    tweens.KillTarget(g);  // a new fade replaces one still running
    return tweens.To(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration);
}

std::size_t DispatcherCount() { return GameObject::FindObjectsOfType<UiEventSystem>(true).size(); }

}  // namespace

void CanvasManager::Awake() {
    MonoSingleton::Awake();
    RegisterInvokable("OnTapRestart", [this] { OnTapRestart(); });
    RegisterInvokable("OnTapContinue", [this] { OnTapContinue(); });
    // The order must follow PanelType, because ShowPanel compares the array index with the enum's
    // value.
    canvasArray = {mainMenuCanvasGroup, gameCanvasGroup, successCanvasGroup, failCanvasGroup};
    for (auto& ref : canvasArray)
        if (CanvasGroup* g = ref.Get()) {
            // Panels may be authored inactive. They are switched on at alpha 0, so that ShowPanel
            // can fade in the chosen one.
            g->gameObject().SetActive(true);
            g->SetAlpha(0.0f);
        }
    FadeInScreen(1.0f, nullptr);
    ShowPanel(PanelType::MainMenu);
    if (DispatcherCount() > 1)
        if (UiEventSystem* own = GetComponentInChildren<UiEventSystem>(true)) Destroy(&own->gameObject());
}

void CanvasManager::Start() {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    // Remembered so that OnDestroy removes the listeners from this same manager, and skips that if
    // it is already gone.
    subscribedTo = gm;
    startedListener = gm->LevelStartedEvent.Add([this] { ShowPanel(PanelType::Game); });
    successListener = gm->LevelSuccessEvent.Add([this] { ShowPanel(PanelType::Success); });
    failedListener = gm->LevelFailedEvent.Add([this] { ShowPanel(PanelType::Fail); });
}

void CanvasManager::OnDestroy() {
    if (auto* gm = static_cast<GameManager*>(subscribedTo.Get())) {
        gm->LevelStartedEvent.Remove(startedListener);
        gm->LevelSuccessEvent.Remove(successListener);
        gm->LevelFailedEvent.Remove(failedListener);
    }
}

void CanvasManager::ShowPanel(PanelType id) {
    for (std::size_t i = 0; i < canvasArray.size(); ++i) {
        CanvasGroup* g = canvasArray[i].Get();
        if (!g) continue;
        bool shown = i == static_cast<std::size_t>(id);
        // Input switches at once while the alpha still fades, so an outgoing panel takes no more
        // taps during its fade.
        g->blocksRaycasts = shown;
        g->interactable = shown;
        FadeGroup(g, shown ? 1.0f : 0.0f, PANEL_FADE_SECONDS);
    }
}

void CanvasManager::FadeScreen(float from, float to, float duration, std::function<void()> callback) {
    Image* fader = screenFader.Get();
    if (!fader) {
        // Without a fader the callback runs right away, so a caller waiting for the fade still
        // goes on.
        if (callback) callback();
        return;
    }
    fader->SetRaycastTarget(to > from);  // a screen going dark catches touches; one clearing lets them through
    glm::vec4 c = fader->color();
    c.a = from;
    // The starting alpha is set before the tween is made, since the tween reads its start from the
    // image's colour.
    fader->SetColor(c);
    TweenEngine& tweens = World::Current().tweens();
    tweens.KillTarget(fader);
    TweenHandle h = tweens.To(
        fader, [fader] { return fader->color().a; },
        [fader](float a) {
            glm::vec4 col = fader->color();
            col.a = a;
            fader->SetColor(col);
        },
        to, duration);
    if (callback) h.OnComplete(std::move(callback));
}

void CanvasManager::FadeInScreen(float duration, std::function<void()> callback) { FadeScreen(1.0f, 0.0f, duration, std::move(callback)); }
void CanvasManager::FadeOutScreen(float duration, std::function<void()> callback) { FadeScreen(0.0f, 1.0f, duration, std::move(callback)); }

void EventSystemDisposer::Start() {
    // Inactive event systems count as well, as they do in CanvasManager's check.
    if (DispatcherCount() > 1) {
        Destroy(&gameObject());
        Logger::Log("Multiple event systems found; removing " + gameObject().name(), Logger::LogLevel::Warning);
    }
}

}  // namespace zemba
