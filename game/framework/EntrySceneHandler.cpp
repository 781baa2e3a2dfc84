/*
 * Applies the frame settings, waits a quarter of a second, then stores and loads the scene that
 * follows the active one in build order.
 */
#include "game/framework/EntrySceneHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "game/framework/SceneLoader.h"

namespace zemba {

void EntrySceneHandler::Awake() {
    MonoSingleton::Awake();
    // A stray is already set to be destroyed, so only the slot's holder is kept.
    if (!IsStray()) DontDestroyOnLoad(&gameObject());
}

void EntrySceneHandler::Start() {
    if (IsStray()) return;
    StartRoutine(Boot());
}

Routine EntrySceneHandler::Boot() {
    Application::SetTargetFrameRate(999);
    Application::SetVSyncCount(0);
    Application::SetNeverSleep(true);
    co_await WaitForSeconds{0.25f};
    int next = SceneManager::GetActiveScene().buildIndex + 1;
    Prefs::SetInt(initialLevelKey, next);
    Prefs::Save();
    SceneLoader::LoadScene(next, false);
}

}  // namespace zemba
