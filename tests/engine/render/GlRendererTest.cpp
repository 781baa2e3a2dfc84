// The GL back end on an offscreen surface (no display needed; skipped where no GL context can be
// made): the UI drawn over the scene with group alpha, renderer-feature passes at their point of the
// frame with the camera images, compiler messages that name the line, and frame capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/RenderFeature.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// One offscreen platform serves the whole suite, while each test has its own world and renderer.
// The renderer is registered with the world as a system, so running a frame is what draws; tests
// then read the frame's statistics or a capture asked for beforehand.
class GlRendererTest : public ::testing::Test {
protected:
    // A failure to create the platform is not reported as an error here: the reason is kept, and
    // SetUp uses it to skip each test. The pointer is released from its owner because it must
    // outlive this function; TearDownTestSuite deletes it.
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
        renderer = Renderer::Create(RendererBackend::Gl);
        world.AddSystem(renderer.get());
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when no renderer was made, hence the check.
        // The world holds only a raw pointer, and the renderer is destroyed before it (members go
        // in reverse order), so it has to be taken out first.
        if (renderer) world.RemoveSystem(renderer.get());
        // Features are registered globally and would otherwise run in the next test's frames.
        RendererFeatures::Clear();
    }
    // Reads one pixel of the latest capture as 0 to 1 values. Captures store the top row first, so
    // y is flipped: in a 240-row image, 120 from the bottom is row 119, and x = 40 there starts at
    // byte (119 * 320 + 40) * 4. Callers keep x and y inside the image.
    glm::vec4 Pixel(int x, int yFromBottom) const {
        const FrameCapture& c = renderer->capture();
        const int y = c.height - 1 - yFromBottom;
        const std::size_t o = static_cast<std::size_t>((y * c.width + x) * 4);
        return glm::vec4(c.rgba[o], c.rgba[o + 1], c.rgba[o + 2], c.rgba[o + 3]) / 255.0f;
    }
    Image* Panel(glm::vec2 min, glm::vec2 max, glm::vec4 color, Transform* parent) {
        GameObject* go = GameObject::Create("Panel", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(min, max);
        // With no extra size the rectangle is exactly the area between the anchors, so min and max
        // read as fractions of the parent.
        rt->SetSizeDelta({0, 0});
        auto* img = go->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }

    static inline Platform* platform = nullptr;
    static inline std::string skipReason;
    World world;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(GlRendererTest, TheUiIsDrawnOverTheSceneWithItsGroupAlpha) {
    // Black behind the UI makes the blend easy to predict: white at alpha 0.5 gives 0.5 * 1 + 0.5
    // * 0 = 0.5.
    Shader::SetGlobalColor("_zembaAmbiance_fogColor", {0, 0, 0, 1});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Panel({0, 0}, {0.5f, 1}, {1, 0, 0, 1}, &canvas->transform());
    Image* faded = Panel({0.5f, 0}, {1, 1}, {1, 1, 1, 1}, &canvas->transform());
    faded->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // The capture is requested before the frame that is to fill it.
    renderer->RequestCapture();
    world.Frame(0.016);
    ASSERT_TRUE(renderer->hasCapture());
    EXPECT_EQ(renderer->capture().width, 320);
    // The panels meet at x = 160, so both samples lie well inside their own half.
    const glm::vec4 left = Pixel(40, 120), right = Pixel(280, 120);
    EXPECT_NEAR(left.r, 1.0f, 0.01f);
    EXPECT_NEAR(left.g, 0.0f, 0.01f);
    EXPECT_NEAR(right.r, 0.5f, 0.02f) << "white at half alpha over black";
    EXPECT_GT(renderer->lastFrame().uiDraws, 0);
}

// The PNG holds exactly what was captured; a disk that fills up is reported, not passed off as written.
TEST_F(GlRendererTest, AWrittenCaptureHoldsItsPixelsAndAFullDiskIsReported) {
    Shader::SetGlobalColor("_zembaAmbiance_fogColor", {0.2f, 0.4f, 0.6f, 1});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // The panel covers pixels 80 to 160 across and 60 to 180 upwards, so the image has rows with
    // and without it, and edges within the rows.
    Panel({0.25f, 0.25f}, {0.5f, 0.75f}, {1, 0.5f, 0, 1}, &canvas->transform());
    renderer->RequestCapture();
    world.Frame(0.016);
    ASSERT_TRUE(renderer->hasCapture());
    const FrameCapture& shot = renderer->capture();

    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(renderer->WriteCapture((folder / "shot.png").string(), error)) << error;
    std::unique_ptr<Texture> back = Texture::LoadPng(folder / "shot.png", error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width, shot.width);
    ASSERT_EQ(back->height, shot.height);
    const std::size_t row = static_cast<std::size_t>(shot.width) * 4;
    // The loaded texture keeps its bottom row first and the capture its top row first, so row 0 of
    // the capture is compared with row 239 of the texture.
    for (int y = 0; y < shot.height; ++y)
        ASSERT_EQ(0, std::memcmp(back->pixels.data() + (static_cast<std::size_t>(shot.height - 1 - y)) * row,
                                 shot.rgba.data() + static_cast<std::size_t>(y) * row, row))
            << "row " << y << " from the top";

    // On Linux every write to this device fails as if the disk were full, which exercises the
    // error path without filling a real one.
    EXPECT_FALSE(renderer->WriteCapture("/dev/full", error));
    EXPECT_EQ(error, "write: No space left on device");
}

// Counts its executions and notes the image width it was given. The command buffer goes back to
// the pool only after the context has executed it, and the feature test checks that none stays
// out.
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

// Owns its pass and hands the renderer a plain pointer to it, so the feature must stay alive while
// frames are drawn. The place in the frame is fixed once in Create; the required inputs are
// declared each time, before the pass is queued.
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
    // Adding the feature already calls Create, before any frame has run.
    EXPECT_EQ(feature->created, 1);
    world.Frame(0.016);
    EXPECT_EQ(feature->pass.runs, 0) << "no camera, nothing drawn";
    GameObject::Create("Camera")->AddComponent<Camera>()->isMainCamera = true;
    world.RunFrames(3, 0.016);
    // One camera over three frames gives three runs; the earlier frame without a camera added
    // none.
    EXPECT_EQ(feature->pass.runs, 3);
    EXPECT_EQ(feature->pass.width, 320);
    EXPECT_EQ(CommandBufferPool::liveCount(), 0);
}

TEST_F(GlRendererTest, ABrokenShaderIsReportedWithTheCompilersLine) {
    const char* text = "@pass Forward\n@vertex\nvoid main() { gl_Position = vec4(0.0); }\n@fragment\n"
                       "out vec4 c;\nvoid main() { c = undefinedThing; }\n";
    std::string error;
    auto sh = Shader::Parse(text, "Broken", error);
    // Parsing accepts the text although its GLSL is wrong. The unknown name only comes to light
    // when the stages are compiled.
    ASSERT_TRUE(sh) << error;
    // The text does not come from a file, so a path is filled in by hand to check that the message
    // carries it.
    sh->file = "content/shaders/Broken.shader";
    EXPECT_FALSE(renderer->Compile(*sh, error));
    EXPECT_NE(error.find("Shader 'Broken' (content/shaders/Broken.shader) pass 'Forward'"), std::string::npos) << error;
    EXPECT_NE(error.find("fragment stage does not compile"), std::string::npos) << error;
    // The line is counted from the start of the whole shader text, where the faulty main is the
    // sixth line. Counted within the fragment stage it would be the second.
    EXPECT_NE(error.find("line 6: void main() { c = undefinedThing; }"), std::string::npos) << error;
}

TEST_F(GlRendererTest, EveryShippedShaderCompilesOnThisDriver) {
    for (const auto& name : Shader::AvailableNames()) {
        Shader* sh = Shader::Find(name);
        // A missing shader has to stop the test here, because the pointer is dereferenced below.
        ASSERT_NE(sh, nullptr) << name;
        std::string error;
        EXPECT_TRUE(renderer->Compile(*sh, error)) << error;
    }
}

TEST_F(GlRendererTest, ParticlesAndTrailsAreDrawnOneDrawEach) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->isMainCamera = true;
    GameObject* fx = GameObject::Create("Effects");
    fx->transform().SetPosition({0, 0, 5});
    auto* ps = fx->AddComponent<ParticleSystem>(50);
    // Without play on awake the particles come from the Emit call alone, and with a start speed of
    // 0 they stay where they were emitted, in front of the camera.
    ps->playOnAwake = false;
    ps->startSpeed = 0.0f;
    ps->Emit(10);
    auto* trail = fx->AddComponent<TrailRenderer>();
    // Two points give the trail one segment to draw.
    trail->AddPosition({-1, 0, 5});
    trail->AddPosition({-0.5f, 0, 5});
    world.Frame(0.016);
    // Ten live particles still count as a single draw.
    EXPECT_EQ(renderer->lastFrame().particleDraws, 1);
    EXPECT_EQ(renderer->lastFrame().trailDraws, 1);
    ps->Clear();
    trail->Clear();
    world.Frame(0.016);
    EXPECT_EQ(renderer->lastFrame().particleDraws, 0) << "nothing alive, nothing drawn";
    EXPECT_EQ(renderer->lastFrame().trailDraws, 0);
}

// Front faces are clockwise on screen (the voxel rule: (b - a) x (c - a) points out of the face, toward
// a camera that sees it); the same triangle wound the other way is culled.
TEST_F(GlRendererTest, ClockwiseOnScreenIsTheFrontFace) {
    // The shader culls back faces and outputs a flat tint, so a pixel is green exactly where a
    // front face was drawn.
    const char* text = "@pass Forward\n@cull back\n@vertex\nlayout(location = 0) in vec3 aPosition;\n"
                       "void main() { gl_Position = zemba_MatrixVP * zemba_ObjectToWorld * vec4(aPosition, 1.0); }\n"
                       "@fragment\nuniform vec4 _tint;\nout vec4 c;\nvoid main() { c = _tint; }\n";
    std::string error;
    auto sh = Shader::Parse(text, "Unlit", error);
    ASSERT_TRUE(sh) << error;
    // The material is given the shader's raw pointer, so sh must outlive it; the material is
    // destroyed at the end of the test for that reason. The renderer component refers to it by
    // name.
    Material* m = Material::Create("Test/Unlit", sh.get());
    m->SetColor("_tint", {0, 1, 0, 1});
    Shader::SetGlobalColor("_zembaAmbiance_fogColor", {0, 0, 0, 1});
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->isMainCamera = true;
    for (bool clockwise : {true, false}) {
        // For this order (b - a) x (c - a) = (1, 2, 0) x (2, 0, 0) = (0, 0, -4), which points back
        // to the camera at the origin. Swapping b and c reverses the sign.
        const glm::vec3 a{-1, -1, 5}, b{0, 1, 5}, c{1, -1, 5};  // a -> b -> c runs clockwise on screen
        const glm::vec3 v[3] = {a, clockwise ? b : c, clockwise ? c : b};
        const std::uint32_t idx[3] = {0, 1, 2};
        // One attribute per vertex: three floats at offset 0, matching location 0 in the shader
        // and the tightly packed glm::vec3 data.
        const VertexAttributeDescriptor layout[1] = {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertexBufferParams(3, layout);
        mesh->SetVertexBufferData(std::span<const glm::vec3>(v), 0, 0, 3);
        mesh->SetIndexBufferParams(3, IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::uint32_t>(idx), 0, 0, 3);
        SubMeshDescriptor d;
        d.indexCount = 3;
        d.vertexCount = 3;
        mesh->SetSubMesh(0, d);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        GameObject* go = GameObject::Create("Triangle");
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMesh(mesh);
        r->sharedMaterial = "Test/Unlit";
        renderer->RequestCapture();
        world.Frame(0.016);
        // Ten rows below the middle of the 240-row image, in its centre column: a spot the
        // triangle covers in either winding, so only culling decides its colour.
        const glm::vec4 centre = Pixel(160, 110);
        EXPECT_EQ(centre.g > 0.5f, clockwise) << (clockwise ? "clockwise is drawn" : "counter-clockwise is culled");
        Object::Destroy(go);
        // The extra frame lets the destruction take effect, so the first triangle is gone before
        // the second is tested.
        world.Frame(0.016);
    }
    Material::Destroy(m);
}

// Two cubes that touch share a square nobody can see; the GPU copy leaves both of its faces out (the
// CPU copy keeps them). Apart, every face is drawn.
TEST_F(GlRendererTest, FacesBetweenTouchingCubesAreLeftOutOfTheGpuCopy) {
    const char* text = "@pass Forward\n@cull off\n@vertex\nlayout(location = 0) in vec3 aPosition;\n"
                       "void main() { gl_Position = zemba_MatrixVP * zemba_ObjectToWorld * vec4(aPosition, 1.0); }\n"
                       "@fragment\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::string error;
    auto sh = Shader::Parse(text, "White", error);
    ASSERT_TRUE(sh) << error;
    Material* m = Material::Create("Test/White", sh.get());
    GameObject::Create("Camera")->AddComponent<Camera>()->isMainCamera = true;
    // A cube as six quads, each two triangles sharing an edge (the voxel layout).
    auto cubes = [](std::vector<glm::vec3> centres) {
        std::vector<glm::vec3> v;
        std::vector<std::uint32_t> idx;
        const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const glm::vec3& c : centres)
            for (const glm::vec3& n : normals) {
                // Picks an edge direction s at right angles to the normal: z for the top and
                // bottom faces, y for the others. The cross product then supplies the second edge
                // direction t.
                const glm::vec3 s = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
                const glm::vec3 t = glm::cross(n, s);
                const glm::vec3 f = c + n * 0.5f;
                // Taken before the four corners are added, so the indices of this quad start at
                // its own first vertex.
                const auto base = static_cast<std::uint32_t>(v.size());
                for (const glm::vec3& p : {f - (s + t) * 0.5f, f + (s - t) * 0.5f, f + (s + t) * 0.5f, f - (s - t) * 0.5f}) v.push_back(p);
                // Both triangles share the diagonal from the first to the third corner. The first
                // has edges s and s + t, whose cross product is the normal n, so the faces follow
                // the outward winding rule.
                idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
        const VertexAttributeDescriptor layout[1] = {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertexBufferParams(static_cast<int>(v.size()), layout);
        mesh->SetVertexBufferData(std::span<const glm::vec3>(v), 0, 0, static_cast<int>(v.size()));
        mesh->SetIndexBufferParams(static_cast<int>(idx.size()), IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::uint32_t>(idx), 0, 0, static_cast<int>(idx.size()));
        SubMeshDescriptor d;
        d.indexCount = static_cast<int>(idx.size());
        d.vertexCount = static_cast<int>(v.size());
        mesh->SetSubMesh(0, d);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        return mesh;
    };
    struct Case {
        std::vector<glm::vec3> centres;
        int triangles;
    };
    // A cube has 12 triangles, and each shared square removes two faces, or 4 triangles. Two
    // touching cubes give 24 - 4 = 20, two cubes apart 24. In the last case the first cube touches
    // both others, which meet each other only along an edge, so 36 - 8 = 28.
    for (const Case& c : {Case{{{0, 0, 6}, {1, 0, 6}}, 20}, Case{{{0, 0, 6}, {2, 0, 6}}, 24}, Case{{{0, 0, 6}, {1, 0, 6}, {0, 1, 6}}, 28}}) {
        GameObject* go = GameObject::Create("Cubes");
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMesh(cubes(c.centres));
        r->sharedMaterial = "Test/White";
        world.Frame(0.016);
        const RenderStats& s = renderer->lastFrame();
        // Each full-screen draw, such as the sky, is one triangle in the total and is subtracted
        // to leave those of the cubes.
        EXPECT_EQ(s.triangles - s.fullScreenDraws, c.triangles) << c.centres.size() << " cubes (the sky is one more)";
        // The source mesh must stay complete: 6 faces of 6 indices for each cube, whatever was
        // left out on the GPU.
        EXPECT_EQ(r->sharedMesh()->indexCount(), static_cast<int>(c.centres.size()) * 36) << "the CPU copy keeps every face";
        Object::Destroy(go);
        // Runs a frame after the destruction so that these cubes do not add to the next case's
        // count.
        world.Frame(0.016);
    }
    Material::Destroy(m);
}

}  // namespace
}  // namespace zemba
