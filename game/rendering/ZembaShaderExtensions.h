// Switching a material between the opaque and transparent toon variants, and fading a renderer's
// alpha over time (optionally destroying the faded object afterwards). A fade changes only the
// renderer's own material instance (its ZembaMaterialOverrider's, added for the fade when it has
// none): the material it shares with others stays as it is. The fades run on the GameManager, so they
// keep going whatever happens to the faded object's own components.
#pragma once

#include <functional>

#include "game/rendering/ZembaShaderUtilities.h"

namespace zemba {

class Material;
class MeshRenderer;

class ZembaShaderExtensions {
public:
    static void SetZembaShader(Material& material, ZembaShaderType shaderType);
    // From the instance's current "_alpha" to `to` over `duration` seconds; then the opaque variant
    // again if `to` is 1 or more, and `callback(renderer)` one frame later. Without a GameManager the
    // fade lands at once (and the callback runs at once). A renderer that draws nothing keeps drawing
    // nothing; the timing and the callback are the same.
    static void Fade(MeshRenderer* renderer, float to, float duration, std::function<void(MeshRenderer*)> callback = {});
    // Fade to 0, then destroy the renderer's object, and with it its material instance.
    static void FadeOutAndDestroy(MeshRenderer* renderer, float duration);
};

}  // namespace zemba
