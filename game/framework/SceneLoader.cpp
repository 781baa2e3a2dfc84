/*
 * Changes scenes either directly or through one coroutine that shows the loading screen, swaps in
 * its own background loading priority, loads asynchronously and then undoes both. The routine
 * handle and the remembered priority are the shared state: the handle tells whether a load is
 * under way, and the remembered priority lets CancelLoad put back what an interrupted routine had
 * changed.
 */
#include "game/framework/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/framework/CanvasVisibilityController.h"

namespace zemba {

void SceneLoader::Awake() {
    MonoSingleton::Awake();
    // A stray copy stops here, before it would be kept alive across scenes.
    if (IsStray()) return;
    DontDestroyOnLoad(&gameObject());
    visibilityController = GetComponentInChildren<CanvasVisibilityController>(true);
}

CanvasVisibilityController* SceneLoader::visibility() const { return visibilityController.Get(); }

void SceneLoader::LoadScene(int index, bool skipLoadingScreen) {
    SceneLoader* loader = instance();
    if (!loader || skipLoadingScreen) {
        // The later request wins: a loading-screen load still waiting would wake and load its own
        // scene over this one (retry, then home, would end in the arena).
        if (loader) loader->CancelLoad();
        SceneManager::LoadScene(index);
        return;
    }
    loader->LoadSceneInternal(index);
}

void SceneLoader::CancelLoad() {
    if (!activeLoadOperation) return;
    StopRoutine(activeLoadOperation);
    // Empty once the routine has put the priority back itself and is only waiting to hide the
    // screen, so nothing is restored twice.
    if (rememberedPriority) SceneManager::SetBackgroundLoadingPriority(*rememberedPriority);
    rememberedPriority.reset();
    if (auto* v = visibility()) v->Hide();
}

void SceneLoader::LoadSceneInternal(int index) {
    // A load routine stopped from outside (its loader deactivated) must not block loads for good.
    if (activeLoadOperation && IsRoutineRunning(activeLoadOperation)) {
        Debug::LogWarning("There is an active load operation. Ignoring.");
        return;
    }
    activeLoadOperation = StartRoutine(LoadRoutine(index));
}

void SceneLoader::SetFill(float value) {
    if (Image* fill = progressFill.Get()) fill->SetFillAmount(value);
}

Routine SceneLoader::LoadRoutine(int index) {
    if (auto* v = visibility()) v->Show();
    SetFill(0.0f);
    // Remembered before it is overridden, because both the end of the load and CancelLoad restore
    // from this value.
    rememberedPriority = SceneManager::backgroundLoadingPriority();
    SceneManager::SetBackgroundLoadingPriority(loadingPriority);
    co_await WaitForSeconds{0.25f};

    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(index);
    for (;;) {
        if (op->isDone()) {
            SetFill(1.0f);
            SceneManager::SetBackgroundLoadingPriority(*rememberedPriority);
            rememberedPriority.reset();
            co_await WaitForSeconds{0.25f};
            break;
        }
        SetFill(op->progress());
        co_await NextFrame{};
    }
    if (auto* v = visibility()) v->Hide();
    co_await NextFrame{};
    // Cleared last, so until the frame after Hide another loading-screen request is refused, while
    // a direct load still goes through.
    activeLoadOperation = {};
}

}  // namespace zemba
