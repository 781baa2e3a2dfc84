/*
 * Stores property values per material and owns the shared materials in one registry keyed by name.
 * Setters write into a small list of slots; getters look there first and then fall back to the
 * shader's declared default. Find fills the registry lazily from the authored file, while Create
 * and Instantiate add to it directly. Callers get raw pointers, which end when Destroy or a
 * replacement under the same name frees the material.
 */
#include "engine/render/Material.h"

#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace zemba {
namespace {

// std::less<> lets Find look up a string_view without building a string. The unique_ptr keeps a
// material's address fixed while the map changes.
std::map<std::string, std::unique_ptr<Material>, std::less<>>& Registry() {
    static std::map<std::string, std::unique_ptr<Material>, std::less<>> r;
    return r;
}
// Only counts up, so a destroyed instance's number is not handed out again.
std::uint64_t g_instanceCounter = 0;

// materials.json, read once; entries are turned into materials on first Find.
const MaterialLibraryFile& AuthoredMaterials() {
    static const MaterialLibraryFile authored = ContentLoader::Load<MaterialLibraryFile>(MaterialFile::FILE);
    return authored;
}

// Null for an entry without a shader: its line was written when the file was read.
std::unique_ptr<Material> FromFile(std::string_view name, const MaterialFile& e) {
    if (e.shader.empty()) return nullptr;
    auto m = std::make_unique<Material>(Shader::Find(e.shader));
    m->name = std::string(name);
    if (e.queue >= 0) m->SetRenderQueue(e.queue);
    for (const auto& [k, v] : e.floats) m->SetFloat(k, v);
    for (const auto& [k, v] : e.colors) m->SetColor(k, v);
    for (const auto& [k, v] : e.textures) m->SetTexture(Shader::PropertyToID(k), Texture::Find(v));
    return m;
}

}  // namespace

Material::Material(Shader* s) : shaderRef(s) {}

// With neither an own queue nor a shader the result is 2000, which is below 2500 and so opaque.
int Material::renderQueue() const { return ownQueue >= 0 ? ownQueue : (shaderRef ? shaderRef->renderQueue : 2000); }

const Material::Value* Material::FindValue(int id) const {
    for (const auto& v : values)
        if (v.id == id) return &v;
    return nullptr;
}

// Finds or adds the slot for an id. The reference holds only until the next slot is added, since
// the vector may move its elements.
Material::Value& Material::Slot(int id) {
    for (auto& v : values)
        if (v.id == id) return v;
    values.push_back({id, glm::vec4(0.0f), nullptr, false});
    return values.back();
}

void Material::SetFloat(int id, float value) {
    Value& v = Slot(id);
    v.vector = glm::vec4(value, 0.0f, 0.0f, 0.0f);
    // A slot is either a vector or a texture, and the last setter decides. After SetTexture and
    // then SetFloat on one id, GetTexture ignores the slot and falls back to the shader's default.
    v.isTexture = false;
}
void Material::SetColor(int id, glm::vec4 value) {
    Value& v = Slot(id);
    v.vector = value;
    v.isTexture = false;
}
void Material::SetTexture(int id, const Texture* texture) {
    Value& v = Slot(id);
    v.texture = texture ? texture : Texture::White();
    v.isTexture = true;
}

// Leaves out untouched when it returns false, which is why GetFloat and GetColor start from zero.
bool Material::TryGetVector(int id, glm::vec4& out) const {
    if (const Value* v = FindValue(id); v && !v->isTexture) {
        out = v->vector;
        return true;
    }
    if (shaderRef)
        if (const ShaderProperty* p = shaderRef->FindProperty(id); p && p->type != ShaderPropertyType::Texture) {
            out = p->defaultValue;
            return true;
        }
    return false;
}

float Material::GetFloat(int id) const {
    glm::vec4 v(0.0f);
    TryGetVector(id, v);
    return v.x;
}
glm::vec4 Material::GetColor(int id) const {
    glm::vec4 v(0.0f);
    TryGetVector(id, v);
    return v;
}
const Texture* Material::GetTexture(int id) const {
    if (const Value* v = FindValue(id); v && v->isTexture) return v->texture;
    if (shaderRef)
        if (const ShaderProperty* p = shaderRef->FindProperty(id); p && p->type == ShaderPropertyType::Texture)
            return p->defaultValue.x > 0.5f ? Texture::White() : Texture::Black();
    return nullptr;
}
bool Material::HasValue(int id) const { return FindValue(id) != nullptr; }

void Material::SetFloat(std::string_view p, float value) { SetFloat(Shader::PropertyToID(p), value); }
void Material::SetColor(std::string_view p, glm::vec4 value) { SetColor(Shader::PropertyToID(p), value); }
float Material::GetFloat(std::string_view p) const { return GetFloat(Shader::PropertyToID(p)); }
glm::vec4 Material::GetColor(std::string_view p) const { return GetColor(Shader::PropertyToID(p)); }

Material* Material::Find(std::string_view materialName) {
    auto& reg = Registry();
    if (auto it = reg.find(materialName); it != reg.end()) return it->second.get();
    const MaterialLibraryFile& authored = AuthoredMaterials();
    // The authored map has no transparent comparator, so this lookup needs a real string.
    auto entry = authored.find(std::string(materialName));
    std::unique_ptr<Material> m;
    if (entry == authored.end()) Debug::LogError("Material '" + std::string(materialName) + "' is not in materials.json");
    else m = FromFile(materialName, entry->second);
    Material* raw = m.get();
    reg.emplace(std::string(materialName), std::move(m));  // misses are remembered: one message per name
    return raw;
}

Material* Material::Create(std::string materialName, Shader* shader) {
    auto m = std::make_unique<Material>(shader);
    m->name = materialName;
    Material* raw = m.get();
    // Replacing an entry frees the old material, so pointers to it must not be used afterwards. A
    // null left by an earlier failed Find is replaced the same way.
    Registry()[std::move(materialName)] = std::move(m);
    return raw;
}

Material* Material::Instantiate(const Material& source) {
    // Copies the values and the own queue; the shader and textures are shared by pointer.
    auto m = std::make_unique<Material>(source);
    m->name = source.name + " (Instance " + std::to_string(++g_instanceCounter) + ")";
    Material* raw = m.get();
    Registry()[m->name] = std::move(m);
    return raw;
}

void Material::Destroy(Material* material) {
    if (!material) return;
    auto& reg = Registry();
    // Erases only when the entry holds this very object, so an unregistered copy with the same
    // name cannot remove the registered material.
    if (auto it = reg.find(material->name); it != reg.end() && it->second.get() == material) reg.erase(it);
}

// Includes the null entries kept for names that Find could not make.
std::size_t Material::RegisteredCount() { return Registry().size(); }

}  // namespace zemba
