// Meshes made in code for the shapes content describes by size alone: boxes (walls, ramps, tyres) and
// floor tiles. Vertices carry position, normal and texture coordinates.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

namespace zemba {

class Mesh;

class PrimitiveMeshes {
public:
    // A box of `size` centred on the origin, its faces wound clockwise as seen from outside (the game's
    // front-face rule), texture coordinates in world units times uvScale.
    static std::shared_ptr<Mesh> Box(glm::vec3 size, float uvScale);
    // One square floor tile facing up, texture coordinates 0..1 across it.
    static std::shared_ptr<Mesh> Tile(float size);
};

}  // namespace zemba
