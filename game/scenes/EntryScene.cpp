#include "game/scenes/EntryScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/EntrySceneHandler.h"
#include "game/framework/SceneLoader.h"
#include "game/framework/UiBuilder.h"
#include "game/monetization/MonetizationObjects.h"

namespace zemba {
namespace {

// The loading screen: a dark full-screen panel with the game's name and a progress bar. It lives under
// the loader, so it survives the load and fades out over the new scene.
void BuildLoadingScreen(SceneLoader& loader) {
    GameObject* canvas = UiBuilder::ScreenCanvas("LoadingCanvas", 100, &loader.transform());
    canvas->AddComponent<CanvasGroup>();
    CanvasVisibilityController* visibility = canvas->AddComponent<CanvasVisibilityController>();
    visibility->startHidden = true;
    visibility->useUnscaledTime = true;  // a frozen game must not freeze the loading screen
    UiBuilder::Panel("Background", canvas->transform(), RectLayout::Stretch(), {0.09f, 0.10f, 0.16f, 1.0f});
    UiBuilder::Label("Title", canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {800, 120}, {0, 80}},
                     "ZEMBA ARENA", 72, {1.0f, 0.82f, 0.25f, 1.0f});
    Image* track = UiBuilder::Panel("ProgressTrack", canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {600, 28}, {0, -60}},
                                    {0.2f, 0.22f, 0.3f, 1.0f});
    Image* fill = UiBuilder::Panel("ProgressFill", track->transform(), RectLayout::Stretch(), {1.0f, 0.82f, 0.25f, 1.0f});
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    fill->SetRaycastTarget(false);
    loader.progressFill = fill;
}

}  // namespace

void BuildEntryScene() {
    GameObject::Create("EntrySceneHandler")->AddComponent<EntrySceneHandler>();
    GameObject* loaderObject = GameObject::Create("SceneLoader");
    SceneLoader* loader = loaderObject->AddComponent<SceneLoader>();
    loader->loadingPriority = ThreadPriority::High;
    BuildLoadingScreen(*loader);
    // The loader is kept alive, so the one input dispatcher rides along with it.
    GameObject::Create("EventSystem", &loaderObject->transform())->AddComponent<UiEventSystem>();
    BuildMonetizationObjects();
}

}  // namespace zemba
