// Once the garage menu is up, its frames take no heap memory: the bar's and panels' blends, the
// camera brain's blends between shots, the depth of field following the camera and the renderer
// feature resolving it, panel switches back and forth included. Counted by support/CountingAllocator,
// so this lives in a binary of its own.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFeature.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/DOFAdjuster.h"
#include "game/menu/MenuBuilder.h"
#include "game/rendering/DepthOfFieldRendererFeature.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

TEST(MenuAllocation, FramesAndPanelSwitchesAllocateNothingOnceTheMenuIsUp) {
    World world;
    Screen::SetSize(1080, 1920);
    Camera* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    GameObject* turntable = GameObject::Create("Turntable");
    GarageMenu menu;
    {
        CreationBatch batch;
        menu = MenuBuilder::BuildGarageMenu(*MenuBuilder::Canvas("Canvas", 0));
        MenuBuilder::BuildShopTabs(*menu.panels[0].content);
        MenuBuilder::BuildGarageCameras(nullptr, {GarageShot{{-4, 2, -6}}, GarageShot{{0, 3, -8}}, GarageShot{{4, 2, -5}}});
        MenuBuilder::AttachCameraBrain(*camera);
        MenuBuilder::BuildDepthOfField(nullptr, camera->transform(), turntable->transform());
        MenuBuilder::BuildBadge(menu.bar.buttons[0]->holderRect->transform(), *menu.panels[0].root);
    }
    DepthOfFieldConfiguration config;
    config.material = Material::Find("Depth Of Field");
    DepthOfFieldRendererFeature feature(config);
    feature.Create();
    ScriptableRenderer queue;
    const RenderingData data{camera, 1080, 1920};

    int frame = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            if (frame % 40 == 0) menu.switcher->SwitchCanvasTo(static_cast<MainCanvasType>((frame / 40) % 3));
            world.Frame(1.0 / 60.0);
            Canvas::ForceUpdateCanvases();  // what a drawing back end does before it reads the layout
            queue.ClearQueue();
            feature.AddRenderPasses(queue, data);
        }
    };
    run(240);  // every panel shown once: labels, blends and scratch buffers at their peak
    ASSERT_EQ(queue.QueuedPasses().size(), 2u) << "the depth of field is on by now";
    EXPECT_EQ(CountingAllocator::During([&] { run(240); }), 0u);
}

}  // namespace
}  // namespace zemba
