// Renderer extensions: how game code inserts its own passes into the frame. A feature is set up once
// (Create) and asked every frame, for every camera drawn, to queue its passes (AddRenderPasses). A pass
// runs at its renderPassEvent, may ask for the camera's depth and colour images (ConfigureInput), and
// records draws into a named command list that it hands to the context to execute.
//
// The camera's images, while a pass runs: "_CameraColorTexture" is a copy of the colour drawn so far
// and "_CameraDepthTexture" a copy of the depth (raw 0..1 window depth), both the size of the screen,
// taken just before the pass; zemba_ZBufferParams carries near and far for linearising.
// Without a GPU nothing is executed, but features are still created and asked for passes, so their
// logic runs headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

namespace zemba {

class Camera;
class Material;
class Mesh;

// Points in the frame, in order.
enum class RenderPassEvent {
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    AfterRenderingSkybox = 400,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRendering = 1000,
};

enum class PassInput : unsigned { None = 0, Depth = 1, Color = 2 };
constexpr PassInput operator|(PassInput a, PassInput b) {
    return static_cast<PassInput>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasInput(PassInput set, PassInput one) { return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0; }

// A list of draws recorded now and executed when handed to the context.
class CommandBuffer {
public:
    struct DrawCommand {
        const Mesh* mesh;
        glm::mat4 matrix;
        const Material* material;
        int subMesh;
        int pass;  // -1 = every pass of the material's shader
    };
    std::string name;
    void Clear() { commands.clear(); }
    void DrawMesh(const Mesh* mesh, const glm::mat4& matrix, const Material* material, int subMesh = 0, int pass = -1) {
        commands.push_back({mesh, matrix, material, subMesh, pass});
    }
    const std::vector<DrawCommand>& Commands() const { return commands; }

private:
    std::vector<DrawCommand> commands;
};

// Named command lists reused across frames, so recording allocates nothing once warm.
class CommandBufferPool {
public:
    static CommandBuffer* Get(std::string_view name);
    static void Release(CommandBuffer* buffer);
    static int liveCount();  // taken and not yet released
};

struct RenderingData {
    Camera* camera = nullptr;
    int width = 0;  // pixels
    int height = 0;
};

class ScriptableRenderContext {
public:
    virtual ~ScriptableRenderContext() = default;
    virtual void ExecuteCommandBuffer(const CommandBuffer& buffer) = 0;
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;
    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    void ConfigureInput(PassInput input) { needs = input; }
    PassInput input() const { return needs; }
    virtual void Execute(ScriptableRenderContext& context, const RenderingData& data) = 0;

private:
    PassInput needs = PassInput::None;
};

class ScriptableRenderer {
public:
    void EnqueuePass(ScriptableRenderPass* pass) { queued.push_back(pass); }
    // The back end's side: the passes queued for this camera, then cleared for the next.
    const std::vector<ScriptableRenderPass*>& QueuedPasses() const { return queued; }
    void ClearQueue() { queued.clear(); }

private:
    std::vector<ScriptableRenderPass*> queued;
};

class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;
    std::string name;
    bool isActive = true;
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) = 0;
};

// The renderer's list of features (what a renderer asset authors): Create runs when one is added.
class RendererFeatures {
public:
    static void Add(std::shared_ptr<ScriptableRendererFeature> feature);
    static void Clear();
    static const std::vector<std::shared_ptr<ScriptableRendererFeature>>& All();
    // Asks every active feature for its passes for this camera (what each back end does per camera).
    static void CollectPasses(ScriptableRenderer& renderer, const RenderingData& data);
};

}  // namespace zemba
