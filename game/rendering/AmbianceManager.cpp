/*
 * Copies the ambience fields into global shader values, once when the component wakes and again on
 * each call to ApplyParams. Nothing here watches the fields, so an edit reaches the shaders only
 * through that call.
 */
#include "game/rendering/AmbianceManager.h"

#include "engine/render/ColorSpace.h"
#include "engine/render/Shader.h"

namespace zemba {

void AmbianceManager::Awake() {
    MonoSingleton<AmbianceManager>::Awake();
    ApplyParams();
}

void AmbianceManager::ApplyParams() {
    // Goes out exactly as authored, as shadeColor does below, while the horizon, sky and fog
    // colours are converted to linear first. A shader that reads these two gets the sRGB numbers.
    Shader::SetGlobalColor("_zembaAmbiance_shadowColor", shadowColor);
    Shader::SetGlobalColor("_zembaAmbiance_horizonColor", ColorSpace::ToLinear(horizonColor));
    Shader::SetGlobalColor("_zembaAmbiance_skyColor", ColorSpace::ToLinear(skyColor));
    Shader::SetGlobalFloat("_zembaAmbiance_horizonLength", horizonLength);
    Shader::SetGlobalFloat("_zembaAmbiance_horizonShift", -horizonShift);
    Shader::SetGlobalColor("_zembaAmbiance_fogColor", ColorSpace::ToLinear(fogColor));
    Shader::SetGlobalFloat("_zembaAmbiance_linearFogStart", linearFogStart);
    Shader::SetGlobalFloat("_zembaAmbiance_linearFogDepth", linearFogDepth);
    Shader::SetGlobalFloat("_zembaAmbiance_linearFogBlend", linearFogBlend);
    Shader::SetGlobalFloat("_zembaAmbiance_verticalFogStartHeight", verticalFogStart);
    Shader::SetGlobalFloat("_zembaAmbiance_verticalFogDepth", verticalFogDepth);
    Shader::SetGlobalFloat("_zembaAmbiance_verticalFogBlend", verticalFogBlend);
    Shader::SetGlobalColor("_zembaAmbiance_shadeColor", shadeColor);
}

}  // namespace zemba
