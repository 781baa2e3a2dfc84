/*
 * Loads the atlas image and its description and answers sprite lookups by name or by sheet
 * position. Load converts pixel rectangles to texture coordinates once, so a lookup is only a map
 * search. FromSheet turns a position into a name and passes it to Find.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/storage/ContentLoader.h"

namespace zemba {

SpriteAtlas* SpriteAtlas::Default() {
    // The static runs its initialiser once, so a failed load stays null and is neither retried nor
    // logged again.
    static std::unique_ptr<SpriteAtlas> atlas = [] {
        std::string error;
        auto png = std::filesystem::path(Content::Path("sprites/atlas.png"));
        auto a = Load(png, std::filesystem::path(Content::Path("sprites/atlas.json")), error);
        if (!a) Debug::LogError("Sprite atlas " + png.string() + " cannot be used: " + error + "; images draw as plain colour");
        return a;
    }();
    return atlas.get();
}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Load(const std::filesystem::path& png, const std::filesystem::path& jsonPath,
                                               std::string& error) {
    auto a = std::make_unique<SpriteAtlas>();
    a->image = Texture::LoadPng(png, error);
    if (!a->image) return nullptr;
    a->image->name = "sprite atlas";
    AtlasFile file;
    if (!ContentLoader::TryLoad(jsonPath, file, ContentFields::Optional, &error)) return nullptr;
    const std::string label = ContentLoader::Resolve(jsonPath).string();
    const float w = static_cast<float>(a->image->width), h = static_cast<float>(a->image->height);
    const std::string image = ContentLoader::Text(w) + " x " + ContentLoader::Text(h) + " image";
    if (file.size != glm::vec2(w, h))
        ContentLoader::Warn(label, "size", "does not match the " + image, "the image's own size is used");
    for (const auto& [name, r] : file.sprites) {
        // The record's checks already keep x and y from being negative, so only the far edges need
        // testing.
        if (r.x + r.w > w || r.y + r.h > h) {
            ContentLoader::Warn(label, "sprites." + name, "lies outside the " + image, "left out");
            continue;
        }
        SpriteRect sprite;
        // V is flipped because the file counts y from the top: a 64 x 64 sprite at (0, 0) in a 256
        // x 256 image gets uvMin (0, 0.75) and uvMax (0.25, 1).
        sprite.uvMin = {r.x / w, 1.0f - (r.y + r.h) / h};
        sprite.uvMax = {(r.x + r.w) / w, 1.0f - r.y / h};
        sprite.pixelSize = {r.w, r.h};
        a->sprites.emplace(name, sprite);
    }
    // Sheets keep the names of left-out sprites, so later indices do not shift; FromSheet gives
    // null for such a slot.
    a->sheets = std::move(file.sheets);
    return a;
}

const SpriteRect* SpriteAtlas::Find(std::string_view name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}

const SpriteRect* SpriteAtlas::FromSheet(std::string_view sheet, int index) const {
    auto it = sheets.find(sheet.empty() ? DEFAULT_SHEET : sheet);
    if (it == sheets.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return Find(it->second[static_cast<std::size_t>(index)]);
}

void SpriteAtlas::WarnMissing(std::string_view what) const {
    if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
    warned.emplace_back(what);
    Debug::LogWarning("Sprite '" + std::string(what) + "' is not in the atlas; drawn as plain colour");
}

}  // namespace zemba
