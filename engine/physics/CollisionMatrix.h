// Which physics layers collide: a symmetric 32 x 32 matrix with optional layer names, authored in
// content/data/ (see content/data/physics_layers.json). Objects whose layers do not collide are never
// even paired up by the simulation, so a heap of debris that ignores itself costs nothing for touching
// itself. Queries ignore the matrix (they take layer masks).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zemba {

class CollisionMatrix {
public:
    CollisionMatrix();  // every layer collides with every layer; only layer 0 is named ("Default")

    bool Collides(int a, int b) const;  // false for layers outside 0..31
    void SetCollides(int a, int b, bool collide);
    // Bit b of Row(a) is set when layers a and b collide.
    std::uint32_t Row(int layer) const;

    const std::string& LayerName(int layer) const;  // empty when unnamed or out of range
    void SetLayerName(int layer, std::string name);
    int NameToLayer(std::string_view name) const;   // -1 when no layer has that name

    // Reads the authored form through the content loader (`path` inside content/ unless absolute):
    //   { "layers": { "9": "Environment", ... }, "ignore": [ ["Car", "LooseWheel"], [11, 12], ... ] }
    // Layers are named by index key; an ignore entry names two layers by name or index ("*" for every
    // layer). A missing file, bad JSON, a wrong type, an unknown name or an index outside 0..31 is
    // logged once, naming the file and the field, and that part falls back to the default (everything
    // collides, unnamed).
    static CollisionMatrix Load(const std::string& path);
    static CollisionMatrix FromJson(const nlohmann::ordered_json& json, std::string_view fileLabel);

private:
    std::array<std::uint32_t, 32> rows;
    std::array<std::string, 32> names;
};

}  // namespace zemba
