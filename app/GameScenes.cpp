#include "app/GameScenes.h"

#include <charconv>

#include "engine/core/Scene.h"
#include "game/framework/GameManager.h"

namespace zemba {

int SetUpGame(const GameSetup& setup, const std::string& scene, std::string& error) {
    (void)setup;
    SceneManager::Register(0, "EntryScene", [] { GameObject::Create("GameManager")->AddComponent<GameManager>(); });
    SceneManager::Register(1, "Garage", [] { GameObject::Create("GameManager")->AddComponent<GameManager>(); });

    if (scene.empty()) return 0;
    int index = -1;
    auto [ptr, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (ec != std::errc() || ptr != scene.data() + scene.size()) index = SceneManager::BuildIndexOf(scene);
    if (!SceneManager::IsRegistered(index)) {
        error = "unknown scene '" + scene + "'";
        return -1;
    }
    return index;
}

void ShutDownGame() {}

}  // namespace zemba
