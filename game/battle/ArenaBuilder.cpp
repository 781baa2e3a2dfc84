/*
 * Turns layout records into static scene objects: a box collider for every solid piece, plus a
 * mesh only where a material is named. Walls and single blocks share one helper that sizes
 * collider and mesh from the same numbers, while the floor is one large collider with purely
 * visual tiles as its children. Nothing is kept between calls. The tile check changes the record
 * itself, so it has to run before the floor is built to have an effect.
 */
#include "game/battle/ArenaBuilder.h"

#include <algorithm>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/rendering/TileRandomizer.h"

namespace zemba {
namespace {

constexpr float UV_SCALE = 0.5f;  // texture coordinates per world unit on walls and blocks

// Looked up on each call instead of cached, so a piece gets the layer of the collision matrix in
// use when it is built.
int EnvironmentLayer() {
    const int layer = Physics::collisionMatrix().NameToLayer("Environment");
    return layer >= 0 ? layer : 0;
}

// The size goes into the collider and the mesh, not into the transform's scale, so the two match.
GameObject* Solid(const std::string& name, glm::vec3 centre, glm::vec3 size, glm::quat rotation, const std::string& material) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(EnvironmentLayer());
    go->transform().SetPositionAndRotation(centre, rotation);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (!material.empty()) {
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMesh(PrimitiveMeshes::Box(size, UV_SCALE));
        r->sharedMaterial = material;
    }
    return go;
}

// Rounds down: half size 30 with tiles of 5 gives 12, with tiles of 7 gives 8 (from 8.57).
int TilesASide(const ArenaFloor& floor) { return static_cast<int>(2.0f * floor.halfSize / floor.tileSize); }

}  // namespace

GameObject* ArenaBuilder::Floor(const ArenaFloor& floor) {
    const float h = floor.halfSize;
    // Half size 30 and margin 20 give 100, so the ground reaches 50 each way from the centre.
    const float extent = 2 * h + 2 * floor.groundMargin;
    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(EnvironmentLayer());
    // Centred one unit down because the box is 2 high, which puts its top at y = 0.
    ground->transform().SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->SetSize({extent, 2, extent});
    if (floor.material.empty()) return ground;
    const std::shared_ptr<Mesh> tile = PrimitiveMeshes::Tile(floor.tileSize);
    // Caps the floor at 64 x 64 = 4096 tiles even for a record CheckTiles has not adjusted.
    const int n = std::clamp(TilesASide(floor), 0, MAX_TILES_A_SIDE);
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) {
            GameObject* t = GameObject::Create("Tile", &ground->transform());
            // The half step places tile centres: with half size 30 and tiles of 5 they run from
            // -27.5 to 27.5.
            t->transform().SetPosition({-h + (static_cast<float>(x) + 0.5f) * floor.tileSize, 0.0f,
                                        -h + (static_cast<float>(z) + 0.5f) * floor.tileSize});
            auto* r = t->AddComponent<MeshRenderer>();
            r->SetSharedMesh(tile);
            r->sharedMaterial = floor.material;
            t->AddComponent<TileRandomizer>()->emptyChance = floor.emptyTileChance;
        }
    return ground;
}

std::array<GameObject*, 4> ArenaBuilder::Walls(float h, const ArenaWalls& walls) {
    const glm::quat none(1, 0, 0, 0);
    // Half the thickness is added so the inner face, not the centre, stands at h: 30 with
    // thickness 2 gives 31.
    const float y = walls.height / 2, t = walls.thickness, out = h + t / 2;
    return {Solid("Wall North", {0, y, out}, {2 * h + 2 * t, walls.height, t}, none, walls.material),
            Solid("Wall South", {0, y, -out}, {2 * h + 2 * t, walls.height, t}, none, walls.material),
            Solid("Wall East", {out, y, 0}, {t, walls.height, 2 * h}, none, walls.material),
            Solid("Wall West", {-out, y, 0}, {t, walls.height, 2 * h}, none, walls.material)};
}

GameObject* ArenaBuilder::Block(const ArenaBlock& block) {
    // A positive turn about +x lowers the +z end, so the pitch is negated to make it rise.
    const glm::quat rotation = block.pitch == 0.0f ? glm::quat(1, 0, 0, 0) : Math::AngleAxis(-block.pitch, Math::WORLD_RIGHT);
    return Solid(block.name, block.center, block.size, rotation, block.material);
}

void ArenaBuilder::CheckTiles(ArenaFloor& floor, std::string_view file, std::string_view field) {
    if (floor.material.empty() || TilesASide(floor) <= MAX_TILES_A_SIDE) return;
    // Half size 100 with tiles of 1 would make 200 a side; the size becomes 200 / 64 = 3.125,
    // which counts as exactly 64.
    floor.tileSize = 2.0f * floor.halfSize / static_cast<float>(MAX_TILES_A_SIDE);
    ContentLoader::Warn(file, field, "makes more than " + std::to_string(MAX_TILES_A_SIDE) + " tiles a side",
                        "using " + ContentLoader::Text(floor.tileSize));
}

}  // namespace zemba
