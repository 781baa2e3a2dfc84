// The authored form of the named materials, content/materials/materials.json, read through the
// content loader: an object of material names, each
//   { "shader": "Toon-v5", "queue": 2450, "colors": { "_tint": [1, 1, 1, 1] }, "floats": { "_exposure": 1 },
//     "textures": { "_tex": "floor_tiles" } }
// A material without a shader is not made (its line names it); a bad value is left out.
#pragma once

#include <map>
#include <string>

#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"

namespace zemba {

struct MaterialFile {
    static constexpr const char* FILE = "materials/materials.json";

    std::string shader;  // a shader in content/shaders/
    int queue = -1;      // render queue; -1 = the shader's
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> colors;  // 3 numbers (opaque) or 4
    std::map<std::string, std::string> textures;  // textures in content/textures/
};
ZEMBA_RECORD(MaterialFile, (shader, Check::Name().NotEmpty().Required()), (queue, Check::Between(-1, 5000)), floats,
             colors, (textures, Check::Name().NotEmpty()))

using MaterialLibraryFile = std::map<std::string, MaterialFile>;

}  // namespace zemba
