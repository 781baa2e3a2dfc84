// Switching a material between the opaque and transparent toon variants, and fading a renderer's
// alpha over time (optionally destroying the faded object afterwards). The fades run on the
// GameManager, so they keep going whatever happens to the faded object's own components.
#pragma once

#include <functional>

#include "game/rendering/ZembaShaderUtilities.h"

namespace zemba {

class Material;
class MeshRenderer;

class ZembaShaderExtensions {
public:
    static void SetZembaShader(Material& material, ZembaShaderType shaderType);
    // From the material's current "_alpha" to `to` over `duration` seconds; then the opaque variant
    // again if `to` is 1 or more, and `callback(renderer)` one frame later. Without a GameManager the
    // fade lands at once (and the callback runs at once).
    static void Fade(MeshRenderer* renderer, float to, float duration, std::function<void(MeshRenderer*)> callback = {});
    static void FadeOutAndDestroy(MeshRenderer* renderer, float duration);
    // The material a renderer draws with (its own instance when it has one), or null.
    static Material* MaterialOf(const MeshRenderer& renderer);
};

}  // namespace zemba
