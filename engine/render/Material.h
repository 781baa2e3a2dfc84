// Materials: a shader plus the values of its properties (floats, colours, textures by property id)
// and a render queue. Materials are shared by name (renderers name theirs); a renderer that needs its
// own copy asks for an instance, which its owner destroys. A property the shader does not declare can
// still be set (the shader may read it); values keep across a shader switch.
//
// Named materials are authored in content/materials/materials.json (engine/render/MaterialFile.h) and
// made on first Find. Render queues: below 2500 draws as opaque (front to back), from 2500 as
// transparent (back to front).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace zemba {

class Shader;
class Texture;

class Material {
public:
    static constexpr int TRANSPARENT_QUEUE_START = 2500;

    explicit Material(Shader* shader);
    Material(const Material& other) = default;
    Material& operator=(const Material&) = default;

    std::string name;

    Shader* shader() const { return shaderRef; }
    void SetShader(Shader* value) { shaderRef = value; }  // null leaves the material without a valid shader
    // The material's own queue, or its shader's when none was set.
    int renderQueue() const;
    void SetRenderQueue(int queue) { ownQueue = queue; }  // -1 = the shader's
    bool isTransparent() const { return renderQueue() >= TRANSPARENT_QUEUE_START; }

    void SetFloat(int id, float value);
    void SetColor(int id, glm::vec4 value);
    // Null sets the plain white texture.
    void SetTexture(int id, const Texture* texture);
    float GetFloat(int id) const;       // the set value, else the shader's default, else 0
    glm::vec4 GetColor(int id) const;
    const Texture* GetTexture(int id) const;  // the set texture, else the shader's default
    bool HasValue(int id) const;  // set on this material (not only a shader default)
    // The value a draw uses, as a vector (floats in x); false when neither set nor declared.
    bool TryGetVector(int id, glm::vec4& out) const;

    void SetFloat(std::string_view property, float value);
    void SetColor(std::string_view property, glm::vec4 value);
    float GetFloat(std::string_view property) const;
    glm::vec4 GetColor(std::string_view property) const;

    // ---- the shared, named materials ----
    static Material* Find(std::string_view name);      // loads from materials.json on first ask
    static Material* Create(std::string name, Shader* shader);  // registers (or replaces) one
    // A registered copy named "<name> (Instance N)", owned by whoever asked (Destroy it).
    static Material* Instantiate(const Material& source);
    static void Destroy(Material* material);
    static std::size_t RegisteredCount();

private:
    struct Value {
        int id;
        glm::vec4 vector;
        const Texture* texture;
        bool isTexture;
    };
    const Value* FindValue(int id) const;
    Value& Slot(int id);

    Shader* shaderRef = nullptr;
    int ownQueue = -1;
    std::vector<Value> values;
};

}  // namespace zemba
