/*
 * Keeps one tinted copy of the base material per colour, keyed by the colour's four channels
 * rounded to three decimals.
 */
#include "game/car/BodyPaint.h"

#include <cstdio>
#include <map>

#include "engine/render/Material.h"

namespace zemba {

std::string BodyPaint::MaterialFor(glm::vec4 paint) {
    static std::map<std::string, std::string> made;  // colour key -> the material's name
    char key[64];
    std::snprintf(key, sizeof key, "%.3f %.3f %.3f %.3f", paint.r, paint.g, paint.b, paint.a);
    if (auto it = made.find(key); it != made.end()) return it->second;
    const Material* base = Material::Find(PAINT_MATERIAL);
    // Nothing is cached here, so a later call tries again once the base material exists.
    if (!base) return PAINT_MATERIAL;
    Material* copy = Material::Instantiate(*base);
    copy->SetColor("_tint", paint);
    made[key] = copy->name;
    return copy->name;
}

}  // namespace zemba
