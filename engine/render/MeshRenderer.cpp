/*
 * Keeps property overrides in a flat list searched linearly by name, where setters find or append
 * an entry and overwrite its kind and value, and getters answer only when the stored kind matches.
 */
#include "engine/render/MeshRenderer.h"

namespace zemba {

// The returned reference holds only until the next append, which may move the entries, so setters
// fill it at once.
MaterialPropertyBlock::Entry& MaterialPropertyBlock::Slot(std::string_view property) {
    for (Entry& e : entries)
        if (e.name == property) return e;
    entries.push_back(Entry{std::string(property), Kind::Float, glm::vec4(0.0f)});
    return entries.back();
}

const MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(std::string_view property) const {
    for (const Entry& e : entries)
        if (e.name == property) return &e;
    return nullptr;
}

void MaterialPropertyBlock::SetFloat(std::string_view property, float value) {
    Entry& e = Slot(property);
    e.kind = Kind::Float;
    e.value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
}

void MaterialPropertyBlock::SetColor(std::string_view property, glm::vec4 value) {
    Entry& e = Slot(property);
    e.kind = Kind::Color;
    e.value = value;
}

std::optional<float> MaterialPropertyBlock::GetFloat(std::string_view property) const {
    const Entry* e = Find(property);
    // A name last set as a colour yields nothing here, not its red component.
    if (e == nullptr || e->kind != Kind::Float) return std::nullopt;
    return e->value.x;
}

std::optional<glm::vec4> MaterialPropertyBlock::GetColor(std::string_view property) const {
    const Entry* e = Find(property);
    if (e == nullptr || e->kind != Kind::Color) return std::nullopt;
    return e->value;
}

}  // namespace zemba
