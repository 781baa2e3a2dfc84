// The one way the game changes scene: a kept-alive loading screen with a progress bar that fades out
// over the new scene, or a direct load. Without a loader in the scene (an arena opened directly) scenes
// load directly.
#pragma once

#include <optional>

#include "engine/core/Scene.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class CanvasVisibilityController;
class Image;

class SceneLoader : public MonoSingleton<SceneLoader> {
public:
    ThreadPriority loadingPriority = ThreadPriority::Low;  // authored
    Ref<Image> progressFill;                                // authored: the progress bar, 0..1
    RoutineHandle activeLoadOperation;

    void Awake() override;
    static void LoadScene(int index, bool skipLoadingScreen);

    CanvasVisibilityController* visibility() const;

private:
    void LoadSceneInternal(int index);
    Routine LoadRoutine(int index);
    // Stops a loading-screen load that has not loaded its scene yet, so that a later direct load wins.
    void CancelLoad();
    void SetFill(float value);

    Ref<CanvasVisibilityController> visibilityController;
    std::optional<ThreadPriority> rememberedPriority;  // set while the loading priority is raised
};

}  // namespace zemba
