// The cavity pass as the renderer sees it (one full-screen triangle in a list named "Cavity Effect",
// with the camera images asked for) and the floor tiles' one-time picture choice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshStaging.h"
#include "game/rendering/CurvatureRendererFeature.h"
#include "game/rendering/TileRandomizer.h"

namespace zemba {
namespace {

// Runs the curvature feature without a graphics device and checks what it would draw, then creates
// tiles in bulk and checks which pictures they chose. The context below takes the place of the
// real one: it notes the name of each command buffer and keeps the draw commands, so the test can
// examine them after the pass has finished with its buffer.
class RecordingContext final : public ScriptableRenderContext {
public:
    void ExecuteCommandBuffer(const CommandBuffer& buffer) override {
        names.push_back(buffer.name);
        // Replaces the commands while names grows, so only the last buffer's draws are kept. That
        // is enough here, because the check on names shows there was just one buffer.
        commands = buffer.Commands();
    }
    std::vector<std::string> names;
    std::vector<CommandBuffer::DrawCommand> commands;
};

TEST(CavityEffect, QueuesOnePassThatDrawsOneFullScreenTriangle) {
    // No shader is needed: the test only compares the material's address.
    Material cavity(nullptr);
    CurvatureEffectConfiguration config;
    config.queue = RenderPassEvent::AfterRenderingOpaques;
    config.cavityMaterial = &cavity;
    CurvatureRendererFeature feature(config);
    feature.Create();
    ScriptableRenderer renderer;
    feature.AddRenderPasses(renderer, {});
    // Fatal on failure, because the next line takes the first entry.
    ASSERT_EQ(renderer.QueuedPasses().size(), 1u);
    ScriptableRenderPass* pass = renderer.QueuedPasses()[0];
    EXPECT_EQ(pass->renderPassEvent, RenderPassEvent::AfterRenderingOpaques);
    EXPECT_TRUE(HasInput(pass->input(), PassInput::Depth));
    EXPECT_TRUE(HasInput(pass->input(), PassInput::Color));

    RecordingContext context;
    pass->Execute(context, {});
    EXPECT_EQ(context.names, std::vector<std::string>{"Cavity Effect"});
    ASSERT_EQ(context.commands.size(), 1u);
    EXPECT_EQ(context.commands[0].material, &cavity);
    EXPECT_EQ(context.commands[0].pass, -1) << "every pass of the material";
    EXPECT_EQ(context.commands[0].matrix, glm::mat4(1.0f));
    EXPECT_EQ(CommandBufferPool::liveCount(), 0) << "the list went back to the pool";

    // One shared triangle, made once; its CPU copy released, the engine's staging copy kept.
    const Mesh* tri = CurvatureRendererFeature::fullScreenTriangle();
    ASSERT_EQ(context.commands[0].mesh, tri);
    CurvatureRendererFeature other;
    other.Create();
    EXPECT_EQ(CurvatureRendererFeature::fullScreenTriangle(), tri);
    EXPECT_FALSE(tri->isReadable());
    const Mesh* copy = MeshStaging::Find(tri);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->vertexCount(), 3);
    // The long side runs from (-1, 3) to (3, -1), along x + y = 2, and so passes through the
    // corner (1, 1). The square from -1 to 1 therefore lies wholly inside the triangle, and one
    // triangle fills the screen.
    EXPECT_EQ(copy->GetVertexPosition(0), glm::vec3(-1, -1, 0));
    EXPECT_EQ(copy->GetVertexPosition(1), glm::vec3(-1, 3, 0));
    EXPECT_EQ(copy->GetVertexPosition(2), glm::vec3(3, -1, 0));
    EXPECT_EQ(copy->GetIndex(0), 0u);
    EXPECT_EQ(copy->GetIndex(2), 2u);
}

TEST(TileRandomizer, PicksAPictureOnceAndTheEmptyTileByItsChance) {
    struct Case {
        float emptyChance;
        bool expectEmpty;
        bool expectPictures;
    };
    // Chance 0 must never give tile 0, chance 1 must give nothing else, and 0.5 must give both
    // kinds within 200 tiles.
    for (const Case c : {Case{0.0f, false, true}, Case{1.0f, true, false}, Case{0.5f, true, true}}) {
        World world;
        // Seeding again for each case makes its 200 draws repeatable, so the checks on which tiles
        // turn up cannot pass in one run and fail in the next.
        Random::InitState(7);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            GameObject* go = GameObject::Create("Tile");
            go->AddComponent<MeshRenderer>();
            TileRandomizer* t = nullptr;
            {
                CreationBatch batch;  // authored values are in place before the creation step
                t = go->AddComponent<TileRandomizer>();
                t->emptyTileIndex = 0;
                t->emptyChance = c.emptyChance;
            }
            seen.insert(t->chosenTile());
        }
        std::vector<MeshRenderer*> renderers = GameObject::FindObjectsOfType<MeshRenderer>();
        for (MeshRenderer* r : renderers) {
            // A renderer whose block has no "_Tile" yields -1, which matches no valid choice, so a
            // picture that was chosen but never handed to the renderer fails here.
            const int tile = static_cast<int>(r->propertyBlock().GetFloat("_Tile").value_or(-1.0f));
            EXPECT_EQ(tile, r->GetComponent<TileRandomizer>()->chosenTile());
        }
        EXPECT_EQ(seen.count(0) == 1, c.expectEmpty) << c.emptyChance;
        int pictures = 0;
        for (int v : seen) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 15);
            pictures += v >= 1 ? 1 : 0;
        }
        EXPECT_EQ(pictures > 0, c.expectPictures) << c.emptyChance;
        if (c.emptyChance == 0.0f) {
            EXPECT_EQ(pictures, 15) << "every picture 1..15 turns up";
        }
    }
}

}  // namespace
}  // namespace zemba
