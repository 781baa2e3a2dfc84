// Scenes: registered by build index (0 entry, 1 garage, 2.. arenas) as builder functions. Loading is
// single mode: at the end of the frame every object that is not kept alive is destroyed and the new
// scene is built. An asynchronous load reports progress over a few frames and then activates the same
// way at the end of a frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace zemba {

class GameObject;

// Background-loading priority; it changes nothing in a headless build but reads back what was set.
enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

class AsyncOperation {
public:
    float progress() const { return progressValue; }  // 0..1; 1 once done
    bool isDone() const { return done; }
    bool allowSceneActivation = true;

private:
    friend class World;
    float progressValue = 0.0f;
    bool done = false;
    int buildIndex = -1;
    int framesLeft = 0;
};

// co_await WaitForOperation{op}: resumes in the first routine phase after the operation is done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept { return !operation || operation->isDone(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = RoutineWait::Of(WaitKind::Operation, 0.0, detail::CurrentFrame());
        h.promise().wait.operation = operation;
    }
    void await_resume() const noexcept {}
};

struct Scene {
    int buildIndex = -1;
    std::string name;
    int handle = 0;  // unique per loaded instance of a scene
    bool IsValid() const { return handle != 0; }
};

using SceneBuilder = std::function<void()>;  // creates the scene's objects (they land in the new scene)

class SceneManager {
public:
    static void Register(int buildIndex, std::string name, SceneBuilder builder);
    static bool IsRegistered(int buildIndex);
    static int BuildIndexOf(const std::string& name);  // -1 when unknown
    static int SceneCountInBuildSettings();  // highest registered index + 1

    static void LoadScene(int buildIndex);  // single mode, at the end of this frame
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static Scene GetActiveScene();

    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);

    // Frames an asynchronous load takes before it activates; at least 1.
    static constexpr int ASYNC_LOAD_FRAMES = 3;
};

// Keeps a root object (and its subtree, routines and tweens) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace zemba
