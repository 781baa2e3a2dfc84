/*
 * Looks up the toon shaders and property ids lazily: each accessor holds its result in its own
 * function-local static, which C++ initialises on the first call, once even when threads race to
 * make it.
 */
#include "game/rendering/ZembaShaderUtilities.h"

#include "engine/render/Shader.h"

namespace zemba {

Shader* ZembaShaderUtilities::opaqueShader() {
    // The pointer is const, so a null from the first lookup is kept as well and later calls don't
    // search again.
    static Shader* const s = Shader::Find("Toon-v5");
    return s;
}
Shader* ZembaShaderUtilities::transparentShader() {
    static Shader* const s = Shader::Find("Toon-v5-Transparent");
    return s;
}

// Each expansion defines one accessor with an id of its own; holder must be a struct nested in the
// class that declares method.
#define ZEMBA_PROPERTY_ID(holder, method, propertyName)            \
    int ZembaShaderUtilities::holder::method() {                    \
        static const int id = Shader::PropertyToID(propertyName);   \
        return id;                                                  \
    }

ZEMBA_PROPERTY_ID(ZembaToonKeywords, tint, "_tint")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, texture, "_tex")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, maskColor, "_alphaOverride")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, exposure, "_exposure")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, alpha, "_alpha")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, pulse, "_pulse")
ZEMBA_PROPERTY_ID(ZembaToonKeywords, pulseColor, "_pulseColor")
ZEMBA_PROPERTY_ID(StandardKeywords, baseMap, "_BaseMap")
ZEMBA_PROPERTY_ID(StandardKeywords, baseColor, "_BaseColor")
ZEMBA_PROPERTY_ID(ZembaPassKeywords, outlineColor, "_outlineColor")
ZEMBA_PROPERTY_ID(ZembaPassKeywords, outlineThickness, "_outlineThickness")
ZEMBA_PROPERTY_ID(ZembaPassKeywords, outlineAlpha, "_outlineAlpha")

#undef ZEMBA_PROPERTY_ID

}  // namespace zemba
