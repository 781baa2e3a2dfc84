// Private to the GL back end: the renderer's state between frames (targets, programs, textures,
// meshes, dynamic buffers) and its drawing steps.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderFeature.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRenderer.h"

namespace zemba {

class Camera;
class Material;
class Mesh;
class Texture;

// Values that override a material's for one draw (a renderer's property block).
class PropertyOverrides {
public:
    virtual ~PropertyOverrides() = default;
    virtual bool Get(int id, const std::string& name, glm::vec4& out) const = 0;
};

struct GlDynamicVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// A vertex and index buffer pair rewritten every frame (particles, trails, the UI).
struct GlDynamicMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::size_t vcap = 0, icap = 0;
    void Create();
    void Destroy();
    void Upload(const void* vertices, std::size_t vertexBytes, const void* indices, std::size_t indexBytes);
};

// A mesh's GPU copy: rebuilt when the mesh's version moves on.
struct GlMeshEntry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t version = ~0ull;
    GLenum indexType = GL_UNSIGNED_INT;
    int indexSize = 4;
    bool valid = false;
    // Held for renderers' meshes, so a freed mesh's address is never taken for this one's; the entry
    // goes once nobody else holds the mesh.
    std::shared_ptr<const Mesh> keepAlive;
    // Per sub-mesh: the index range uploaded (hidden faces taken out, see GlMeshes.cpp).
    std::vector<std::pair<int, int>> ranges;
};

struct GlRenderer::Impl {
    Impl();
    ~Impl();

    struct Frame {
        glm::mat4 view{1.0f};
        glm::mat4 viewProj{1.0f};
        glm::vec3 cameraPos{0.0f};
        glm::vec3 lightDir{0.0f, 1.0f, 0.0f};
        glm::vec4 lightColor{1.0f};
        glm::vec4 time{0.0f};
        glm::vec4 screen{1.0f};
        glm::vec4 zbuffer{0.3f, 1000.0f, 0.0f, 0.0f};
    } frame;

    // ---- targets ----
    void EnsureTargets(int w, int h);
    void DestroyTargets();
    GLuint sceneFbo = 0, copyFbo = 0;
    GLuint sceneColor = 0, sceneDepth = 0, copyColor = 0, copyDepth = 0;
    int targetW = 0, targetH = 0;

    // ---- resources ----
    GLuint TextureId(const Texture* texture);
    const GlProgram* Program(const Shader& shader, int pass, RenderStats& stats);
    Material* BuiltIn(const char* shaderName);
    struct GlTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
    };
    std::unordered_map<const Texture*, GlTexture> textures;
    std::map<std::pair<const Shader*, int>, std::unique_ptr<GlProgram>> programs;
    std::map<std::string, std::unique_ptr<Material>> builtIns;
    GLuint emptyVao = 0;

    // ---- drawing ----
    void ApplyState(const ShaderPass& pass);
    void SetUniforms(const GlProgram& program, const Material* material, const PropertyOverrides* block, const glm::mat4& model);
    bool BeginPass(const Material& material, int pass, const PropertyOverrides* block, const glm::mat4& model, RenderStats& stats);
    void FullScreen(const Material& material, int pass, RenderStats& stats);
    void DrawScene(Camera& camera, RenderStats& stats);
    void DrawRenderers(bool transparent, RenderStats& stats);
    // Binds and draws one sub-mesh of a mesh (uploading it first when it changed); false if it cannot.
    bool DrawMesh(const Mesh* mesh, int subMesh, RenderStats& stats);
    void DestroyMeshes();
    void EvictUnusedMeshes();
    std::uint64_t framesDrawn = 0;
    void DrawSky(RenderStats& stats);
    void DrawParticles(RenderStats& stats);
    void DrawTrails(RenderStats& stats);
    void DrawDynamic(const Material& material, RenderStats& stats);
    void DrawUi(RenderStats& stats);

    // ---- renderer features ----
    void RunPasses(RenderPassEvent upTo, RenderStats& stats);
    void CopyCameraImages();
    void Execute(const CommandBuffer& buffer, RenderStats& stats);
    ScriptableRenderer featureQueue;
    std::vector<ScriptableRenderPass*> passes;
    std::size_t nextPass = 0;
    RenderingData renderingData;

    // ---- scratch, reused every frame ----
    GlDynamicMesh dynamicMesh;
    GlDynamicMesh uiMesh;
    std::vector<GlDynamicVertex> dynVerts;
    std::vector<std::uint32_t> dynIdx;
    UiDrawList ui;
    std::unordered_map<const Mesh*, std::unique_ptr<GlMeshEntry>> meshes;
    struct DrawItem {
        const void* renderer;
        const Material* material;
        const Mesh* mesh;
        int subMesh;
        int queue;
        float depth;
        glm::mat4 model;
    };
    std::vector<DrawItem> drawItems;
    std::vector<class ParticleSystem*> particleScratch;
    std::vector<class TrailRenderer*> trailScratch;

    const int skyRight = Shader::PropertyToID("_SkyRight");
    const int skyUp = Shader::PropertyToID("_SkyUp");
    const int skyForward = Shader::PropertyToID("_SkyForward");
};

}  // namespace zemba
