// The GL back end on an offscreen surface (no display needed; skipped where no GL context can be
// made): the UI drawn over the scene with group alpha, renderer-feature passes at their point of the
// frame with the camera images, compiler messages that name the line, and frame capture.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFeature.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace zemba {
namespace {

class GlRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PlatformSettings s;
        s.mode = PlatformMode::Offscreen;
        s.width = 320;
        s.height = 240;
        std::string error;
        platform = Platform::CreateSdl(s, error).release();
        if (!platform) skipReason = error;
    }
    static void TearDownTestSuite() {
        delete platform;
        platform = nullptr;
    }
    void SetUp() override {
        if (!platform) GTEST_SKIP() << "no GL context: " << skipReason;
        Screen::SetSize(320, 240);
        renderer = std::make_unique<GlRenderer>();
        world.AddSystem(renderer.get());
    }
    void TearDown() override {
        if (renderer) world.RemoveSystem(renderer.get());
        RendererFeatures::Clear();
    }
    glm::vec4 Pixel(int x, int yFromBottom) const {
        const auto& c = renderer->capture();
        const int y = renderer->captureHeight() - 1 - yFromBottom;
        const std::size_t o = static_cast<std::size_t>((y * renderer->captureWidth() + x) * 4);
        return glm::vec4(c[o], c[o + 1], c[o + 2], c[o + 3]) / 255.0f;
    }
    Image* Panel(glm::vec2 min, glm::vec2 max, glm::vec4 color, Transform* parent) {
        GameObject* go = GameObject::Create("Panel", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(min, max);
        rt->SetSizeDelta({0, 0});
        auto* img = go->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }

    static inline Platform* platform = nullptr;
    static inline std::string skipReason;
    World world;
    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(GlRendererTest, TheUiIsDrawnOverTheSceneWithItsGroupAlpha) {
    Shader::SetGlobalColor("_zembaAmbiance_fogColor", {0, 0, 0, 1});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Panel({0, 0}, {0.5f, 1}, {1, 0, 0, 1}, &canvas->transform());
    Image* faded = Panel({0.5f, 0}, {1, 1}, {1, 1, 1, 1}, &canvas->transform());
    faded->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    renderer->RequestCapture();
    world.Frame(0.016);
    ASSERT_TRUE(renderer->hasCapture());
    EXPECT_EQ(renderer->captureWidth(), 320);
    const glm::vec4 left = Pixel(40, 120), right = Pixel(280, 120);
    EXPECT_NEAR(left.r, 1.0f, 0.01f);
    EXPECT_NEAR(left.g, 0.0f, 0.01f);
    EXPECT_NEAR(right.r, 0.5f, 0.02f) << "white at half alpha over black";
    EXPECT_GT(renderer->lastFrame().uiDraws, 0);
}

class RecordingPass final : public ScriptableRenderPass {
public:
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override {
        ++runs;
        width = data.width;
        CommandBuffer* cmd = CommandBufferPool::Get("Test Pass");
        cmd->Clear();
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    int runs = 0;
    int width = 0;
};

class RecordingFeature final : public ScriptableRendererFeature {
public:
    void Create() override {
        ++created;
        pass.renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    }
    void AddRenderPasses(ScriptableRenderer& r, const RenderingData&) override {
        pass.ConfigureInput(PassInput::Depth | PassInput::Color);
        r.EnqueuePass(&pass);
    }
    int created = 0;
    RecordingPass pass;
};

TEST_F(GlRendererTest, AFeaturePassRunsOncePerCameraAndFrame) {
    auto feature = std::make_shared<RecordingFeature>();
    RendererFeatures::Add(feature);
    EXPECT_EQ(feature->created, 1);
    world.Frame(0.016);
    EXPECT_EQ(feature->pass.runs, 0) << "no camera, nothing drawn";
    GameObject::Create("Camera")->AddComponent<Camera>()->isMainCamera = true;
    world.RunFrames(3, 0.016);
    EXPECT_EQ(feature->pass.runs, 3);
    EXPECT_EQ(feature->pass.width, 320);
    EXPECT_EQ(CommandBufferPool::liveCount(), 0);
}

TEST_F(GlRendererTest, ABrokenShaderIsReportedWithTheCompilersLine) {
    const char* text = "@pass Forward\n@vertex\nvoid main() { gl_Position = vec4(0.0); }\n@fragment\n"
                       "out vec4 c;\nvoid main() { c = undefinedThing; }\n";
    std::string error;
    auto sh = Shader::Parse(text, "Broken", error);
    ASSERT_TRUE(sh) << error;
    sh->file = "content/shaders/Broken.shader";
    EXPECT_FALSE(renderer->Compile(*sh, error));
    EXPECT_NE(error.find("Shader 'Broken' (content/shaders/Broken.shader) pass 'Forward'"), std::string::npos) << error;
    EXPECT_NE(error.find("fragment stage does not compile"), std::string::npos) << error;
    EXPECT_NE(error.find("line 6: void main() { c = undefinedThing; }"), std::string::npos) << error;
}

TEST_F(GlRendererTest, EveryShippedShaderCompilesOnThisDriver) {
    for (const auto& name : Shader::AvailableNames()) {
        Shader* sh = Shader::Find(name);
        ASSERT_NE(sh, nullptr) << name;
        std::string error;
        EXPECT_TRUE(renderer->Compile(*sh, error)) << error;
    }
}

}  // namespace
}  // namespace zemba
