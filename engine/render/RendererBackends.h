// Private to the renderer: one maker per back end folder, each defined in its folder; Renderer::Create
// picks one. A new back end adds its maker here and its case there.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"

namespace zemba::detail {

std::unique_ptr<Renderer> CreateNullRenderer();
std::unique_ptr<Renderer> CreateGlRenderer();

}  // namespace zemba::detail
