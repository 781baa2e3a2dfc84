// The null back end, as a headless run relies on it: it joins the frame with a scene full of things to
// draw and draws none of them, a capture never makes the main loop wait for a frame, and writing one
// fails with the reason and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

TEST(NullRenderer, DrawsNothingAndNeverHoldsAFrameBackForACapture) {
    World world;
    std::unique_ptr<Renderer> renderer = Renderer::Create(RendererBackend::Null);
    world.AddSystem(renderer.get());
    GameObject::Create("Camera")->AddComponent<Camera>()->isMainCamera = true;
    GameObject::Create("Sparks")->AddComponent<ParticleSystem>(20)->Emit(20);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    panel->AddComponent<RectTransform>();
    panel->AddComponent<Image>();

    EXPECT_TRUE(renderer->hasCapture()) << "a loop that waits for a capture would run an extra frame";
    renderer->RequestCapture();
    world.Frame(1.0 / 60.0);
    const RenderStats& s = renderer->lastFrame();
    EXPECT_EQ(s.drawCalls + s.triangles + s.meshDraws + s.particleDraws + s.uiDraws + s.shaderErrors, 0);
    EXPECT_TRUE(renderer->hasCapture());
    EXPECT_EQ(renderer->capture().width, 0);

    test::TempFolder folder;
    std::string error;
    EXPECT_FALSE(renderer->WriteCapture((folder / "shot.png").string(), error));
    EXPECT_EQ(error, "running headless, nothing is drawn");
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
    world.RemoveSystem(renderer.get());
}

}  // namespace
}  // namespace zemba
