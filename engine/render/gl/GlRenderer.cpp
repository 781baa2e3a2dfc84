/*
 * Draws a frame with OpenGL: the scene goes into an offscreen target, is blitted to the window,
 * and the UI is drawn on top. Render sets up the targets and the per-frame values, then DrawScene
 * interleaves the queued render passes with opaque objects, sky, transparent objects, particles
 * and trails. Material draws go through BeginPass, which finds or builds the program, applies the
 * pass state and fills the uniforms from the shared frame values. Particles, trails and UI share
 * the dynVerts scratch list, so each batch must be uploaded before the next one is built.
 */
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFeature.h"
#include "engine/render/RendererBackends.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRendererImpl.h"

namespace zemba {

// ---------------------------------------------------------------------------------------------------
// [SECTION] resources

GlRenderer::Impl::Impl() {
    // A core profile draw needs a bound vertex array even when it reads no attributes; FullScreen
    // binds this one.
    glGenVertexArrays(1, &emptyVao);
    dynamicMesh.Create();
    uiMesh.Create();
    // Clockwise triangles are the front faces, which is what CullMode::Back and CullMode::Front in
    // ApplyState refer to. Geometry built here has to be wound to match.
    glFrontFace(GL_CW);
}

// Deletes GL objects, so the context must still be current when the renderer is destroyed.
GlRenderer::Impl::~Impl() {
    for (auto& [t, g] : textures) glDeleteTextures(1, &g.id);
    DestroyTargets();
    glDeleteVertexArrays(1, &emptyVao);
    dynamicMesh.Destroy();
    uiMesh.Destroy();
    DestroyMeshes();
}

void GlDynamicMesh::Create() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The element buffer binding is stored in the vertex array, so it has to be made while vao is
    // bound. The array buffer binding is not; each glVertexAttribPointer call below records the
    // vbo bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    // Layout shared by particles, trails and the UI: position (3), uv (2), colour (4) as floats.
    const GLsizei stride = sizeof(GlDynamicVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlDynamicVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlDynamicVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlDynamicVertex, color)));
    glBindVertexArray(0);
}

void GlDynamicMesh::Destroy() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
}

// Replaces the whole content of both buffers and leaves vao bound. The vertex array comes first
// because binding an index buffer changes whichever vertex array is current.
void GlDynamicMesh::Upload(const void* v, std::size_t vbytes, const void* i, std::size_t ibytes) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (vbytes > vcap) {
        // Capacity is in bytes and at least doubles, so a slowly growing batch does not reallocate
        // every time: from 1000, a need of 1200 gives 2000, while a need of 5000 gives 5000. Old
        // content is lost, which is fine as the upload rewrites everything from offset 0.
        vcap = std::max(vbytes, vcap * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vcap), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), v);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    if (ibytes > icap) {
        icap = std::max(ibytes, icap * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(icap), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), i);
}

// Returns the GL texture for t, with null standing for white. The pixels are sent again under the
// same id when the texture's version differs from the uploaded one. An upload binds to whichever
// texture unit is active, so callers choose the unit first.
GLuint GlRenderer::Impl::TextureId(const Texture* t) {
    if (!t) t = Texture::White();
    auto& g = textures[t];
    if (g.id && g.version == t->version) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.version = t->version;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    const bool linear = t->filter == TextureFilter::Bilinear;
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // Minification may use the mip chain just generated; magnification has no mipmap modes, so it
    // gets plain linear or nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

static GLuint MakeTarget(GLenum internal, GLenum format, GLenum type, int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
    // The default minification filter expects mipmaps, and without them the texture would be
    // incomplete and could not be sampled. These targets have a single level, so a filter without
    // mipmaps is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void GlRenderer::Impl::DestroyTargets() {
    // sceneFbo doubles as the flag that the targets exist. Setting it to 0 below makes a second
    // call harmless and makes EnsureTargets build a new set.
    if (!sceneFbo) return;
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteFramebuffers(1, &copyFbo);
    GLuint tex[4] = {sceneColor, sceneDepth, copyColor, copyDepth};
    glDeleteTextures(4, tex);
    sceneFbo = copyFbo = 0;
}

// Rebuilds the targets when the size changes and otherwise returns at once. There are two sets
// because a shader must not sample the texture it is rendering into: drawing goes to the scene set
// and shaders read the copy.
void GlRenderer::Impl::EnsureTargets(int w, int h) {
    if (sceneFbo && w == targetW && h == targetH) return;
    DestroyTargets();
    targetW = w;
    targetH = h;
    sceneColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    sceneDepth = MakeTarget(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h);
    // Same formats and size as the scene set; a depth blit between framebuffers requires matching
    // depth formats.
    copyColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    copyDepth = MakeTarget(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Debug::LogError("Renderer: the scene target is incomplete");
    glGenFramebuffers(1, &copyFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, copyDepth, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds a program on first use and caches it by shader address and pass. The map owns it, so the
// returned pointer is borrowed.
const GlProgram* GlRenderer::Impl::Program(const Shader& shader, int pass, RenderStats& stats) {
    auto key = std::make_pair(&shader, pass);
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.get();
    std::string error;
    auto p = GlProgram::Build(shader, pass, error);
    if (!p) {
        Debug::LogError(error);
        ++stats.shaderErrors;
    }
    const GlProgram* raw = p.get();
    // A failed build is cached as null too. The error is then logged and counted once, and later
    // draws with that pass are skipped without compiling again.
    programs.emplace(key, std::move(p));
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] drawing one pass

void GlRenderer::Impl::ApplyState(const ShaderPass& p) {
    if (p.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(p.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    glDepthMask(p.zWrite ? GL_TRUE : GL_FALSE);
    // The test stays enabled even for DepthTest::Always, since disabling it would also stop depth
    // writes.
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a second pass over the same surface through, as well as a fragment at the far
    // plane over cleared depth.
    glDepthFunc(p.zTest == DepthTest::Always ? GL_ALWAYS : GL_LEQUAL);
    if (p.blend == BlendMode::Off) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that it accumulates as coverage. Source alpha 0.5 over an
        // opaque target gives 0.5 + 1 * 0.5 = 1; using the colour factors it would fall to 0.25 +
        // 0.5 = 0.75.
        if (p.blend == BlendMode::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

// Writes to the program in use, so glUseProgram must come first. In the switch, continue moves on
// to the next uniform, while None breaks out to the lookup by property id. mat and block may both
// be null.
void GlRenderer::Impl::SetUniforms(const GlProgram& prog, const Material* mat, const PropertyOverrides* block,
                                   const glm::mat4& model) {
    for (const GlUniform& u : prog.uniforms()) {
        switch (u.builtin) {
            case GlBuiltin::ObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(model)); continue;
            case GlBuiltin::MatrixV: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(frame.view)); continue;
            case GlBuiltin::MatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(frame.viewProj)); continue;
            case GlBuiltin::CameraPosition: glUniform3fv(u.location, 1, glm::value_ptr(frame.cameraPos)); continue;
            case GlBuiltin::LightDirection: glUniform3fv(u.location, 1, glm::value_ptr(frame.lightDir)); continue;
            case GlBuiltin::LightColor: glUniform4fv(u.location, 1, glm::value_ptr(frame.lightColor)); continue;
            case GlBuiltin::Time: glUniform4fv(u.location, 1, glm::value_ptr(frame.time)); continue;
            case GlBuiltin::ScreenParams: glUniform4fv(u.location, 1, glm::value_ptr(frame.screen)); continue;
            case GlBuiltin::ZBufferParams: glUniform4fv(u.location, 1, glm::value_ptr(frame.zbuffer)); continue;
            case GlBuiltin::CameraColorTexture:
            case GlBuiltin::CameraDepthTexture:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
                // These are the copies, not the live targets, so they show the scene as it was at
                // the last CopyCameraImages call.
                glBindTexture(GL_TEXTURE_2D, u.builtin == GlBuiltin::CameraColorTexture ? copyColor : copyDepth);
                glUniform1i(u.location, u.textureUnit);
                continue;
            case GlBuiltin::None: break;
        }
        if (u.type == GL_SAMPLER_2D) {
            const Texture* t = mat ? mat->GetTexture(u.propertyId) : nullptr;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            // TextureId may upload here, but the target unit is already active, so no other unit's
            // binding is disturbed.
            glBindTexture(GL_TEXTURE_2D, TextureId(t ? t : Texture::White()));
            glUniform1i(u.location, u.textureUnit);
            continue;
        }
        // Per-renderer block, then the material, then the globals.
        glm::vec4 v(0.0f);
        // Reflect sets name for every uniform that is not a built-in, so it can be dereferenced
        // here. A value found in none of the three places becomes zero.
        bool found = block && block->Get(u.propertyId, *u.name, v);
        if (!found && mat) found = mat->TryGetVector(u.propertyId, v);
        if (!found) v = Shader::GetGlobalVector(u.propertyId).value_or(glm::vec4(0.0f));
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, v.x); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
            // Integers travel as floats and lose their fraction: 2.9 becomes 2. Types not listed
            // here, such as matrices, keep whatever value the program already holds.
            case GL_INT: glUniform1i(u.location, static_cast<GLint>(v.x)); break;
            default: break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// Prepares everything but the geometry. On false, whether for a missing shader, a pass past the
// end or a program that did not build, no state has been set for this pass and the caller must
// skip its draw.
bool GlRenderer::Impl::BeginPass(const Material& mat, int pass, const PropertyOverrides* block, const glm::mat4& model,
                                 RenderStats& stats) {
    const Shader* sh = mat.shader();
    if (!sh || pass >= static_cast<int>(sh->passes.size())) return false;
    const GlProgram* prog = Program(*sh, pass, stats);
    if (!prog) return false;
    ApplyState(sh->passes[static_cast<std::size_t>(pass)]);
    // Must come before SetUniforms, because glUniform calls act on the current program.
    glUseProgram(prog->id());
    SetUniforms(*prog, &mat, block, model);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] built-in materials

Material* GlRenderer::Impl::BuiltIn(const char* shaderName) {
    auto it = builtIns.find(shaderName);
    if (it != builtIns.end()) return it->second.get();
    Shader* sh = Shader::Find(shaderName);
    auto m = sh ? std::make_unique<Material>(sh) : nullptr;
    if (m) m->name = std::string("built-in ") + shaderName;
    Material* raw = m.get();
    // A missing shader is remembered as null as well, so Shader::Find runs once per name and
    // callers have to check the result.
    builtIns.emplace(shaderName, std::move(m));
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the frame

void GlRenderer::Impl::FullScreen(const Material& mat, int pass, RenderStats& stats) {
    if (!BeginPass(mat, pass, nullptr, glm::mat4(1.0f), stats)) return;
    glBindVertexArray(emptyVao);
    // No vertex data is bound, so the vertex shader has just gl_VertexID to place the three
    // corners with.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    ++stats.fullScreenDraws;
}

void GlRenderer::Impl::CopyCameraImages() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
    // Source and destination have the same size, so pixels map one to one. GL also insists on
    // GL_NEAREST whenever depth is part of a blit.
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // Puts the scene target back for both reading and drawing; otherwise the next pass would draw
    // into the copy.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
}

// Runs the queued passes whose event is upTo or earlier and that have not run yet. It relies on
// the sort in DrawScene: nextPass only moves forward, so no pass runs twice in a scene.
void GlRenderer::Impl::RunPasses(RenderPassEvent upTo, RenderStats& stats) {
    class Context final : public ScriptableRenderContext {
    public:
        Context(Impl& i, RenderStats& s) : impl(i), st(s) {}
        void ExecuteCommandBuffer(const CommandBuffer& buffer) override { impl.Execute(buffer, st); }

    private:
        Impl& impl;
        RenderStats& st;
    };
    Context context(*this, stats);
    while (nextPass < passes.size() && passes[nextPass]->renderPassEvent <= upTo) {
        ScriptableRenderPass* p = passes[nextPass++];
        // The copy is made anew for each pass that asks for input, so such a pass sees what the
        // passes before it drew.
        if (p->input() != PassInput::None) CopyCameraImages();
        p->Execute(context, renderingData);
    }
}

void GlRenderer::Impl::Execute(const CommandBuffer& buffer, RenderStats& stats) {
    for (const auto& c : buffer.Commands()) {
        if (!c.material || !c.material->shader()) continue;
        const int count = static_cast<int>(c.material->shader()->passes.size());
        for (int p = 0; p < count; ++p) {
            // A negative pass means all of them. With three passes, -1 draws 0, 1 and 2, 1 draws
            // just the second, and 5 draws nothing.
            if (c.pass >= 0 && p != c.pass) continue;
            if (!BeginPass(*c.material, p, nullptr, c.matrix, stats)) continue;
            stats.fullScreenDraws += DrawMesh(c.mesh, c.subMesh, stats) ? 1 : 0;
        }
    }
}

void GlRenderer::Impl::DrawSky(RenderStats& stats) {
    Material* sky = BuiltIn("Sky");
    if (!sky) return;
    // The sky shader turns each pixel into a view ray from these.
    Camera& cam = *renderingData.camera;
    // Half the height of the view plane at distance 1. With a field of view of 60 degrees t is
    // about 0.577, and at an aspect of 16:9 the right vector is scaled to about 1.026. The ray
    // through screen position (x, y), each from -1 to 1, is then f + x * r + y * u.
    const float t = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    const glm::vec3 r = cam.transform().right() * t * cam.aspect();
    const glm::vec3 u = cam.transform().up() * t;
    const glm::vec3 f = cam.transform().forward();
    sky->SetColor(skyRight, glm::vec4(r, 0.0f));
    sky->SetColor(skyUp, glm::vec4(u, 0.0f));
    sky->SetColor(skyForward, glm::vec4(f, 0.0f));
    FullScreen(*sky, 0, stats);
}

void GlRenderer::Impl::DrawParticles(RenderStats& stats) {
    Material* mat = BuiltIn("Particle");
    if (!mat) return;
    const glm::vec3 right = renderingData.camera->transform().right();
    const glm::vec3 up = renderingData.camera->transform().up();
    particleScratch.clear();
    World::Current().ForEachComponent([this](Component* c) {
        if (auto* ps = dynamic_cast<ParticleSystem*>(c)) particleScratch.push_back(ps);
    });
    for (ParticleSystem* ps : particleScratch) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        dynVerts.clear();
        dynIdx.clear();
        for (const Particle& p : ps->particles()) {
            // Half-extents along the camera's axes, so the quad faces the camera: a size of 2
            // reaches 1 unit each way from the centre.
            const glm::vec3 a = right * (p.size * 0.5f), b = up * (p.size * 0.5f);
            const auto base = static_cast<std::uint32_t>(dynVerts.size());
            dynVerts.push_back({p.position - a - b, {0, 0}, p.color});
            dynVerts.push_back({p.position - a + b, {0, 1}, p.color});
            dynVerts.push_back({p.position + a + b, {1, 1}, p.color});
            dynVerts.push_back({p.position + a - b, {1, 0}, p.color});
            // The corners run bottom left, top left, top right, bottom right, which is clockwise
            // on screen and so a front face. The second particle has base 4 and adds 4, 5, 6 and
            // 4, 6, 7.
            dynIdx.insert(dynIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        DrawDynamic(*mat, stats);
        ++stats.particleDraws;
    }
}

void GlRenderer::Impl::DrawTrails(RenderStats& stats) {
    Material* mat = BuiltIn("Trail");
    if (!mat) return;
    const glm::vec3 camPos = renderingData.camera->transform().position();
    trailScratch.clear();
    World::Current().ForEachComponent([this](Component* c) {
        if (auto* tr = dynamic_cast<TrailRenderer*>(c)) trailScratch.push_back(tr);
    });
    for (TrailRenderer* tr : trailScratch) {
        if (!tr->isActiveAndEnabled() || tr->positionCount() == 0) continue;
        // Oldest point first, then the live head at the object itself.
        const int n = tr->positionCount() + 1;
        // Index positionCount() is the extra point, the object's current position, so the ribbon
        // reaches the object between recorded points.
        auto at = [&](int i) { return i < tr->positionCount() ? tr->GetPosition(i) : tr->transform().position(); };
        float length = 0.0f;
        for (int i = 0; i + 1 < n; ++i) length += glm::distance(at(i), at(i + 1));
        if (length < 1e-4f) continue;  // a trail standing on one spot has no ribbon yet
        dynVerts.clear();
        dynIdx.clear();
        for (int i = 0; i < n; ++i) {
            const glm::vec3 p = at(i);
            // The direction spans both neighbours, which smooths the bends; the clamped indices
            // make it one-sided at the two ends.
            const glm::vec3 d = at(std::min(i + 1, n - 1)) - at(std::max(i - 1, 0));
            // Perpendicular to both the trail and the line to the camera, so the ribbon turns its
            // flat side to the viewer. Where the trail points straight at the camera the product
            // vanishes, and the zero side pinches the ribbon there instead of dividing by zero.
            glm::vec3 side = glm::cross(d, camPos - p);
            const float len = glm::length(side);
            side = len > 1e-6f ? side / len : glm::vec3(0.0f);
            // Runs from 1 at the oldest point to 0 at the head: five points get 1, 0.75, 0.5, 0.25
            // and 0.
            const float t = n > 1 ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;  // head = 0
            const float w = tr->WidthAt(t) * 0.5f;
            const glm::vec4 c = tr->ColorAt(t);
            dynVerts.push_back({p - side * w, {t, 0}, c});
            dynVerts.push_back({p + side * w, {t, 1}, c});
            if (i + 1 < n) {
                // Each point adds two vertices, so point i starts at 2 * i. For i = 1 the quad to
                // the next point is 2, 3, 5 and 2, 5, 4; the last point starts no quad.
                const auto b = static_cast<std::uint32_t>(2 * i);
                dynIdx.insert(dynIdx.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
            }
        }
        if (dynIdx.empty()) continue;
        DrawDynamic(*mat, stats);
        ++stats.trailDraws;
    }
}

void GlRenderer::Impl::DrawDynamic(const Material& mat, RenderStats& stats) {
    dynamicMesh.Upload(dynVerts.data(), dynVerts.size() * sizeof(GlDynamicVertex), dynIdx.data(),
                       dynIdx.size() * sizeof(std::uint32_t));
    // The vertices are already in world space, hence the identity matrix.
    if (!BeginPass(mat, 0, nullptr, glm::mat4(1.0f), stats)) return;
    glBindVertexArray(dynamicMesh.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(dynIdx.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(dynIdx.size() / 3);
}

void GlRenderer::Impl::DrawUi(RenderStats& stats) {
    Material* mat = BuiltIn("UI");
    if (!mat) return;
    ui.Build(Time::unscaledTime());
    if (ui.indices().empty()) return;
    dynVerts.clear();
    // The scratch list is free again here, as particles and trails have already been uploaded and
    // drawn.
    for (const UiVertex& v : ui.vertices()) dynVerts.push_back({glm::vec3(v.position, 0.0f), v.uv, v.color});
    uiMesh.Upload(dynVerts.data(), dynVerts.size() * sizeof(GlDynamicVertex), ui.indices().data(),
                  ui.indices().size() * sizeof(std::uint32_t));
    const int texId = Shader::PropertyToID("_MainTex");
    for (const UiBatch& b : ui.batches()) {
        if (b.indexCount == 0) continue;
        // Has to precede BeginPass, which reads the material's texture when it fills the uniforms.
        mat->SetTexture(texId, b.texture);
        // Every batch uses the same material and pass, so if one cannot start, none of the rest
        // can.
        if (!BeginPass(*mat, 0, nullptr, glm::mat4(1.0f), stats)) return;
        glBindVertexArray(uiMesh.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        ++stats.uiDraws;
        stats.triangles += static_cast<int>(b.indexCount / 3);
    }
}

void GlRenderer::Impl::DrawScene(Camera& cam, RenderStats& stats) {
    // Set first, because the render passes, the sky, the particles and the trails all read the
    // camera from here.
    renderingData = {&cam, targetW, targetH};
    frame.view = cam.worldToCameraMatrix();
    frame.viewProj = cam.projectionMatrix() * frame.view;
    frame.cameraPos = cam.transform().position();
    if (DirectionalLight* l = DirectionalLight::main()) {
        // Negated so that it points from the surface towards the light. The fallback below follows
        // the same convention, with the light coming from above.
        frame.lightDir = -l->transform().forward();
        frame.lightColor = l->color * l->intensity;
    } else {
        frame.lightDir = glm::normalize(glm::vec3(0.4f, 0.8f, -0.45f));
        frame.lightColor = glm::vec4(1.0f);
    }
    frame.zbuffer = {cam.nearClipPlane, cam.farClipPlane, 0.0f, 0.0f};

    RendererFeatures::CollectPasses(featureQueue, renderingData);
    passes = featureQueue.QueuedPasses();
    // A stable sort keeps passes with equal events in the order they were queued.
    std::stable_sort(passes.begin(), passes.end(),
                     [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) { return a->renderPassEvent < b->renderPassEvent; });
    nextPass = 0;

    RunPasses(RenderPassEvent::BeforeRenderingOpaques, stats);
    DrawRenderers(false, stats);
    RunPasses(RenderPassEvent::BeforeRenderingSkybox, stats);
    DrawSky(stats);
    RunPasses(RenderPassEvent::BeforeRenderingTransparents, stats);
    DrawRenderers(true, stats);
    DrawParticles(stats);
    DrawTrails(stats);
    RunPasses(RenderPassEvent::AfterRendering, stats);
    // Empties the queue so that the next frame's CollectPasses does not add to this frame's
    // passes.
    featureQueue.ClearQueue();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] GlRenderer

GlRenderer::GlRenderer() : impl(std::make_unique<Impl>()) {}

// Defaulted here rather than in the class because destroying the unique_ptr needs the full
// definition of Impl.
GlRenderer::~GlRenderer() = default;

std::unique_ptr<Renderer> detail::CreateGlRenderer() { return std::make_unique<GlRenderer>(); }

void GlRenderer::Render() {
    stats = RenderStats{};
    Impl& r = *impl;
    const int w = Screen::width(), h = Screen::height();
    r.EnsureTargets(w, h);
    // Width and height, then their reciprocals, which give shaders the size of one pixel in 0 to 1
    // coordinates.
    r.frame.screen = {static_cast<float>(w), static_cast<float>(h), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
    const float t = World::TryCurrent() ? Time::time() : 0.0f;
    // At t = 10 this is (10, 0.5, 20, 30); without a world, time stays at 0.
    r.frame.time = {t, t / 20.0f, t * 2.0f, t * 3.0f};

    glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
    glViewport(0, 0, w, h);
    // glClear obeys the depth mask, and the last pass of the previous frame may have turned writes
    // off; depth would then not be cleared.
    glDepthMask(GL_TRUE);
    const glm::vec4 clear = Shader::GetGlobalColor("_zembaAmbiance_fogColor");
    // Gamma-encodes the fog colour, since the RGBA8 target stores values as given: 0.5 becomes
    // about 0.73.
    glClearColor(std::pow(clear.r, 1.0f / 2.2f), std::pow(clear.g, 1.0f / 2.2f), std::pow(clear.b, 1.0f / 2.2f), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a main camera the frame is just the clear colour with the UI on top.
    if (Camera* cam = Camera::main()) r.DrawScene(*cam, stats);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // Drawn after the blit and straight into the window, so the UI is never part of the camera
    // images that passes sample.
    r.DrawUi(stats);
    glBindVertexArray(0);
    if (++r.framesDrawn % 120 == 0) r.EvictUnusedMeshes();
    glDisable(GL_BLEND);

    // Reads the back buffer after the UI is drawn, so the capture includes it. The flag is cleared
    // first, so one request captures one frame.
    if (captureNext) {
        captureNext = false;
        captured.width = w;
        captured.height = h;
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<std::uint8_t>& rgba = captured.rgba;
        rgba.resize(bottomUp.size());
        const std::size_t row = static_cast<std::size_t>(w * 4);
        // GL returns the bottom row first, while the capture stores the top row first: with h = 3,
        // output row 0 comes from row 2.
        for (int y = 0; y < h; ++y)
            std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row, bottomUp.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
        // Every fourth byte is alpha; forcing it to 255 keeps leftover framebuffer alpha from
        // making the image see-through.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
}

void GlRenderer::Finish() { glFinish(); }

// Test-builds each pass and discards the program at once, leaving the cache used for drawing
// alone. It stops at the first failure, so error describes one pass.
bool GlRenderer::Compile(const Shader& shader, std::string& error) {
    for (int p = 0; p < static_cast<int>(shader.passes.size()); ++p)
        if (!GlProgram::Build(shader, p, error)) return false;
    return true;
}

bool GlRenderer::WriteCapture(const std::string& path, std::string& error) const {
    if (!hasCapture()) {
        error = "no frame was captured";
        return false;
    }
    return WritePng(captured, path, error);
}

}  // namespace zemba
