// The UI's sprites: one atlas image with named rectangles, and sprite sheets (ordered lists of sprite
// names) that rich-text labels pick from with <sprite index=N>. Drawn by tools/sprite_atlas into
// content/sprites/atlas.png and atlas.json (AtlasFile below, read through the content loader):
//   { "size": [w, h], "sprites": { "coin": { "x": 0, "y": 0, "w": 64, "h": 64 }, ... },
//     "sheets": { "default": ["coin", ...] } }
// with x, y in image pixels from the top-left corner, as image editors count them. A bad sprite (a
// missing or wrong number, a rectangle outside the image) is named in one line and left out.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/storage/ContentLoader.h"

namespace zemba {

class Texture;

struct SpriteRect {
    glm::vec2 uvMin{0.0f};  // GL texture coordinates (bottom-left origin)
    glm::vec2 uvMax{1.0f};
    glm::vec2 pixelSize{0.0f};
};

struct AtlasSpriteFile {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // pixels
};
ZEMBA_RECORD(AtlasSpriteFile, (x, Check::AtLeast(0).Required()), (y, Check::AtLeast(0).Required()),
             (w, Check::AtLeast(1).Required()), (h, Check::AtLeast(1).Required()))

struct AtlasFile {
    glm::vec2 size{0.0f};  // of the image the tool drew
    std::map<std::string, AtlasSpriteFile> sprites;
    std::map<std::string, std::vector<std::string>, std::less<>> sheets;
};
ZEMBA_RECORD(AtlasFile, (size, Check::AtLeast(1).Required()), (sprites, Check{}.Required()), sheets)

class SpriteAtlas {
public:
    static constexpr std::string_view DEFAULT_SHEET = "default";

    // content/sprites/atlas.*, loaded once; null (after one error line naming the files) when missing.
    static SpriteAtlas* Default();
    static std::unique_ptr<SpriteAtlas> Load(const std::filesystem::path& png, const std::filesystem::path& json,
                                             std::string& error);

    const Texture* texture() const { return image.get(); }
    // Null for an unknown name (the caller warns once per name).
    const SpriteRect* Find(std::string_view name) const;
    // The sprite at `index` of `sheet` (an empty sheet name means the default sheet), or null.
    const SpriteRect* FromSheet(std::string_view sheet, int index) const;
    std::size_t spriteCount() const { return sprites.size(); }

    // Warns once per missing name: "Sprite 'x' is not in the atlas".
    void WarnMissing(std::string_view what) const;

private:
    std::unique_ptr<Texture> image;
    std::map<std::string, SpriteRect, std::less<>> sprites;
    std::map<std::string, std::vector<std::string>, std::less<>> sheets;
    mutable std::vector<std::string> warned;
};

}  // namespace zemba
