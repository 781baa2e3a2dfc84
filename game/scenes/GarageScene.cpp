#include "game/scenes/GarageScene.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/UiBuilder.h"
#include "game/menu/MenuBuilder.h"

namespace zemba {

void BuildGarageScene() {
    GameObject::Create("GameManager")->AddComponent<GameManager>();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->transform().SetPosition({0.0f, 3.0f, -6.0f});
    cameraObject->transform().LookAt({0.0f, 0.5f, 0.0f});
    Camera* camera = cameraObject->AddComponent<Camera>();
    Camera::SetMain(camera);
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;

    GameObject* canvas = UiBuilder::ScreenCanvas("GarageCanvas", 0);
    UiBuilder::Label("Title", canvas->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {800, 100}, {0, -80}}, "GARAGE", 64);
    MenuBuilder::BuildSettingsMenu();
}

}  // namespace zemba
