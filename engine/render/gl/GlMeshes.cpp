// Mesh renderers through the GL back end. Meshes arrive with the voxel work; until then nothing here
// draws.
#include "engine/render/gl/GlRendererImpl.h"

namespace zemba {

void GlRenderer::Impl::DrawRenderers(bool, RenderStats&) {}
bool GlRenderer::Impl::DrawMesh(const Mesh*, int, RenderStats&) { return false; }
void GlRenderer::Impl::DestroyMeshes() { meshes.clear(); }

}  // namespace zemba
