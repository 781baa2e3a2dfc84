// A renderer of one mesh as data: which mesh (a slot whose mesh may be swapped), which shared material
// (by name: the material itself, never a copy), and a per-renderer block of property values that
// override the material's for this renderer only (a pulse on one repair piece, an outline on one car).
// A drawing back end reads these; nothing here touches a GPU.
//
// Decisions:
// - Meshes are shared by std::shared_ptr: the voxel builder, the renderer and the convex collider all
//   hold the group's one mesh, and whoever goes last frees it.
// - Property values are keyed by name ("_PulseTimestamp"); setting an existing name again allocates
//   nothing, so per-frame pulses are cheap. A colour and a float under one name are one entry: the
//   last set wins.
// - A clone shares the mesh and the material and copies the property block.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace zemba {

class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view property, float value);
    void SetColor(std::string_view property, glm::vec4 value);
    // None when the property was never set (or was set as the other kind).
    std::optional<float> GetFloat(std::string_view property) const;
    std::optional<glm::vec4> GetColor(std::string_view property) const;
    bool isEmpty() const { return entries.empty(); }
    int Count() const { return static_cast<int>(entries.size()); }
    void Clear() { entries.clear(); }

private:
    enum class Kind : unsigned char { Float, Color };
    struct Entry {
        std::string name;
        Kind kind;
        glm::vec4 value;
    };
    Entry& Slot(std::string_view property);
    const Entry* Find(std::string_view property) const;
    std::vector<Entry> entries;
};

class MeshRenderer : public Clonable<MeshRenderer> {
public:
    // ---- authored ----
    std::string sharedMaterial;  // material name; empty draws nothing
    bool castShadows = true;

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> value) { mesh = std::move(value); }

    // Copies the block in; later changes to `block` do not reach the renderer until set again.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { properties = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = properties; }
    const MaterialPropertyBlock& propertyBlock() const { return properties; }
    bool HasPropertyBlock() const { return !properties.isEmpty(); }

private:
    std::shared_ptr<Mesh> mesh;
    MaterialPropertyBlock properties;
};

}  // namespace zemba
