// The toon shader family by name and its property ids, each resolved once on first use and kept for
// the life of the process. A missing shader leaves its slot empty (the shader lookup has logged it).
#pragma once

namespace zemba {

class Shader;

enum class ZembaShaderType { Opaque = 0, Transparent = 1 };

class ZembaShaderUtilities {
public:
    static Shader* opaqueShader();       // "Toon-v5"
    static Shader* transparentShader();  // "Toon-v5-Transparent"

    struct ZembaToonKeywords {
        static int tint();        // "_tint"
        static int texture();     // "_tex"
        static int maskColor();   // "_alphaOverride"
        static int exposure();    // "_exposure"
        static int alpha();       // "_alpha"
        static int pulse();       // "_pulse"
        static int pulseColor();  // "_pulseColor"
    };
    struct StandardKeywords {
        static int baseMap();    // "_BaseMap"
        static int baseColor();  // "_BaseColor"
    };
    struct ZembaPassKeywords {
        static int outlineColor();      // "_outlineColor"
        static int outlineThickness();  // "_outlineThickness"
        static int outlineAlpha();      // "_outlineAlpha"
    };
};

}  // namespace zemba
