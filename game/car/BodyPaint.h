// A car's paint: the material its painted groups ("VoxelPaint" in the clouds) are drawn with, a copy
// of "VoxelPaint" tinted with the paint's colour, one per colour, shared by every car painted so. As a
// material of its own (not a tint on the car's renderers) it goes with the cubes a hit throws off and
// those a repair flies in.
#pragma once

#include <string>

#include <glm/vec4.hpp>

namespace zemba {

class BodyPaint {
public:
    static constexpr const char* PAINT_MATERIAL = "VoxelPaint";
    // The name of that colour's paint material, made at the first call for it.
    static std::string MaterialFor(glm::vec4 paint);
};

}  // namespace zemba
