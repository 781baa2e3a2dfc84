#include "app/DevScenes.h"

#include <nlohmann/json.hpp>

#include "engine/core/RunReport.h"
#include "engine/core/Scene.h"
#include "game/devscenes/SandboxScene.h"
#include "game/devscenes/StandInAdScene.h"
#include "game/devscenes/UiTestScene.h"

namespace zemba {

void RegisterDevScenes() {
    RunReport::AddSection("sandbox", [] { return nlohmann::ordered_json{{"carves", SandboxCarver::totalCarves}}; });
    SceneManager::Register(DEV_SCENE_INDEX, "sandbox", [] { BuildSandboxScene(0, false); });
    SceneManager::Register(DEV_SCENE_INDEX + 1, "ui-test", BuildUiTestScene);
    SceneManager::Register(DEV_SCENE_INDEX + 2, "sandbox-demo", [] { BuildSandboxScene(0, true); });
    SceneManager::Register(DEV_SCENE_INDEX + 3, "sandbox-carved", [] { BuildSandboxScene(10, true); });
    SceneManager::Register(DEV_SCENE_INDEX + 4, "stand-in-ad", BuildStandInAdScene);
}

}  // namespace zemba
