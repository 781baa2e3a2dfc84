// The depth-of-field pass drawn by the GL back end on an offscreen surface (skipped where no GL
// context can be made): a screen-space checkerboard on a near wall (left half) and a far wall (right
// half) shows which one the lens blurs. Nothing is drawn, and the frame is unchanged to the byte, when
// no volume asks for a visible blur.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFeature.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Volume.h"
#include "game/rendering/DepthOfFieldRendererFeature.h"

namespace zemba {
namespace {

// Renders two walls through the GL renderer, reads the pixels back and scores how much
// neighbouring pixels differ, so blur shows up as a falling number. The platform is opened once
// for the suite, while the world, renderer, feature and checker material are made anew for each
// test. A test then adds a lens with MakeVolume, renders with Draw and compares the two halves
// with Near and Far. These two sizes set both the surface and Screen, and the column bands of Near
// and Far are chosen to fit this width.
constexpr int W = 320, H = 240;

// Makes a flat rectangle: all four corners take min.z, and max.z is not read. The two triangles
// share the diagonal from corner 0 to corner 2. Their winding does not matter here, since the
// checker shader turns culling off.
std::shared_ptr<Mesh> Quad(glm::vec3 min, glm::vec3 max) {
    const glm::vec3 v[4] = {{min.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, min.y, min.z}};
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    const VertexAttributeDescriptor layout[1] = {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertexBufferParams(4, layout);
    mesh->SetVertexBufferData(std::span<const glm::vec3>(v), 0, 0, 4);
    mesh->SetIndexBufferParams(6, IndexFormat::UInt32);
    mesh->SetIndexBufferData(std::span<const std::uint32_t>(idx), 0, 0, 6);
    SubMeshDescriptor d;
    d.indexCount = 6;
    d.vertexCount = 4;
    mesh->SetSubMesh(0, d);
    mesh->RecalculateBounds();
    mesh->MarkModified();
    return mesh;
}

class DepthOfFieldGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PlatformSettings s;
        s.mode = PlatformMode::Offscreen;
        s.width = W;
        s.height = H;
        std::string error;
        // The suite owns the raw pointer from here until TearDownTestSuite deletes it. When
        // creation fails it stays null and the error text becomes the reason each test gives for
        // skipping.
        platform = Platform::CreateSdl(s, error).release();
        if (!platform) skipReason = error;
    }
    static void TearDownTestSuite() {
        delete platform;
        platform = nullptr;
    }
    void SetUp() override {
        // The skip leaves SetUp at once, with renderer and checker still null. TearDown runs even
        // so, which is why it tests both before using them.
        if (!platform) GTEST_SKIP() << "no GL context: " << skipReason;
        Screen::SetSize(W, H);
        renderer = Renderer::Create(RendererBackend::Gl);
        world.AddSystem(renderer.get());
        DepthOfFieldConfiguration config;
        config.material = Material::Find("Depth Of Field");
        ASSERT_NE(config.material, nullptr);
        RendererFeatures::Add(std::make_shared<DepthOfFieldRendererFeature>(config));

        // Two-pixel checks in screen space, whatever the depth, so only the blur changes them.
        const char* text = "@pass Forward\n@cull off\n@vertex\nlayout(location = 0) in vec3 aPosition;\n"
                           "void main() { gl_Position = zemba_MatrixVP * zemba_ObjectToWorld * vec4(aPosition, 1.0); }\n"
                           "@fragment\nout vec4 c;\nvoid main() {\n"
                           "    vec2 cell = floor(gl_FragCoord.xy / 2.0);\n"
                           "    c = vec4(vec3(mod(cell.x + cell.y, 2.0)), 1.0);\n}\n";
        std::string error;
        // A check is two pixels square. The pixel centred at (5.5, 2.5) lies in cell (2, 1), whose
        // sum 3 is odd, so it is white; the next one, at 6.5, lies in cell (3, 1), whose sum 4 is
        // even, so it is black.
        checkerShader = Shader::Parse(text, "Checker", error);
        ASSERT_TRUE(checkerShader) << error;
        checker = Material::Create("Test/Checker", checkerShader.get());
        GameObject::Create("Camera")->AddComponent<Camera>()->isMainCamera = true;  // at the origin, looking along +z
        // Both walls reach sideways 1.5 times their distance (6 at 4, 60 at 40), so they take up
        // the same angle, and they meet at x = 0 in the middle of the screen.
        Wall(Quad({-6, -6, 4}, {0, 6, 4}));        // near, 4 units away: the left half of the screen
        Wall(Quad({0, -60, 40}, {60, 60, 40}));    // far, 40 units away: the right half
    }
    void TearDown() override {
        // The world was given a plain pointer, and members are destroyed in reverse order,
        // renderer before world. Without this the world would be left holding a dead system.
        if (renderer) world.RemoveSystem(renderer.get());
        // The feature list is shared by the whole program, so a feature left in it would also act
        // in the next test.
        RendererFeatures::Clear();
        // Goes before the shader it was created with, which is freed with the fixture's members.
        if (checker) Material::Destroy(checker);
    }
    void Wall(std::shared_ptr<Mesh> mesh) {
        auto* r = GameObject::Create("Wall")->AddComponent<MeshRenderer>();
        r->SetSharedMesh(std::move(mesh));
        r->sharedMaterial = "Test/Checker";
    }
    // Returns the effect that lives in the volume's profile, so a test can move the focus later
    // without making a second volume.
    DepthOfField& MakeVolume(float focalLength, float focus) {
        DepthOfField& d = GameObject::Create("Volume")->AddComponent<Volume>()->profile.Add<DepthOfField>();
        d.mode.Override(DepthOfFieldMode::Bokeh);
        d.aperture.Override(2.0f);
        d.focalLength.Override(focalLength);
        d.focusDistance.Override(focus);
        return d;
    }
    const FrameCapture& Draw() {
        // The request comes before the frame that it is meant to capture.
        renderer->RequestCapture();
        world.Frame(0.016);
        return renderer->capture();
    }
    // Mean step between neighbouring pixels across a band of columns: 0.5 for the sharp checks.
    static float Detail(const FrameCapture& c, int x0, int x1) {
        double sum = 0.0;
        int n = 0;
        for (int y = 40; y < H - 40; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                // Four bytes a pixel, and the 1 picks the green one. Pixel (20, 40) starts at (40
                // * 320 + 20) * 4, so its green byte is 51281 and that of its right neighbour
                // 51285. The neighbour of the last column is read too, so x1 must stay below the
                // width.
                const std::size_t o = static_cast<std::size_t>((y * c.width + x) * 4 + 1);
                // Between two pixels of one check the step is 0, and across an edge it is 1. A
                // band of 120 columns has 60 of each in every row, hence 0.5 when sharp; blur
                // pulls neighbours together and the mean towards 0.
                sum += std::abs(static_cast<int>(c.rgba[o]) - static_cast<int>(c.rgba[o + 4])) / 255.0;
            }
        return static_cast<float>(sum / n);
    }
    // The walls meet at column 160. The bands stop 20 columns short of it on either side, so
    // pixels mixed across the seam do not count.
    static float Near(const FrameCapture& c) { return Detail(c, 20, 140); }
    static float Far(const FrameCapture& c) { return Detail(c, 180, 300); }

    static inline Platform* platform = nullptr;
    static inline std::string skipReason;
    World world;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Shader> checkerShader;
    Material* checker = nullptr;
};

TEST_F(DepthOfFieldGlTest, WithoutAVisibleBlurNothingIsDrawnAndTheFrameIsUntouched) {
    // A copy, not a reference, because the next Draw captures through the same renderer.
    const FrameCapture plain = Draw();
    const int draws = renderer->lastFrame().fullScreenDraws;
    EXPECT_NEAR(Near(plain), 0.5f, 0.02f);
    EXPECT_NEAR(Far(plain), 0.5f, 0.02f);
    MakeVolume(DepthOfField::MIN_FOCAL_LENGTH, 4.0f);  // the garage's starting lens
    const FrameCapture& sharp = Draw();
    EXPECT_EQ(renderer->lastFrame().fullScreenDraws, draws) << "no pass queued";
    // Fatal on failure, so that memcmp never reads past the shorter of the two buffers.
    ASSERT_EQ(sharp.rgba.size(), plain.rgba.size());
    EXPECT_EQ(std::memcmp(sharp.rgba.data(), plain.rgba.data(), plain.rgba.size()), 0);
}

TEST_F(DepthOfFieldGlTest, WhatIsAtTheFocusStaysSharpAndTheRestBlurs) {
    Draw();
    // Counted on a frame without a lens, so the check below measures only what the effect adds,
    // whatever else is drawn full-screen.
    const int draws = renderer->lastFrame().fullScreenDraws;
    DepthOfField& lens = MakeVolume(150.0f, 4.0f);
    const FrameCapture& nearFocus = Draw();
    EXPECT_EQ(renderer->lastFrame().fullScreenDraws, draws + 2) << "across, then down";
    EXPECT_GT(Near(nearFocus), 0.45f) << "the near wall is in focus";
    EXPECT_LT(Far(nearFocus), 0.08f) << "the far wall is blurred";

    // Only the focus moves, from 4 to 40, and the two results must change places. This shows that
    // the blur follows depth and not the side of the screen.
    lens.focusDistance.Override(40.0f);
    const FrameCapture& farFocus = Draw();
    EXPECT_LT(Near(farFocus), 0.08f);
    EXPECT_GT(Far(farFocus), 0.45f);
}

}  // namespace
}  // namespace zemba
