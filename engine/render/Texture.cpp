/*
 * Builds textures in memory, either filled with one colour or decoded from a PNG through
 * stb_image, whose implementation is compiled here. Find is the cached way in: it calls LoadPng on
 * the first request for a name and then sets the sampling options for scene use. White and Black
 * are built once from Solid and shared, so callers get const pointers they must not delete.
 */
#include "engine/render/Texture.h"

#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Content.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zemba {

// The colour is packed with red in the top byte and alpha in the lowest, so 0x000000ff is opaque
// black. Each cast keeps only the low 8 bits of the shifted value.
std::unique_ptr<Texture> Texture::Solid(int w, int h, std::uint32_t rgba) {
    auto t = std::make_unique<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        t->pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        t->pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        t->pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return t;
}

const Texture* Texture::White() {
    static const std::unique_ptr<Texture> white = [] {
        auto t = Solid(2, 2, 0xffffffffu);
        t->name = "white";
        return t;
    }();
    return white.get();
}

const Texture* Texture::Black() {
    static const std::unique_ptr<Texture> black = [] {
        auto t = Solid(2, 2, 0x000000ffu);
        t->name = "black";
        return t;
    }();
    return black.get();
}

std::unique_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds; n receives the file's own
    // channel count and is not used.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return nullptr;
    }
    auto t = std::make_unique<Texture>();
    t->name = file.stem().string();
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<std::size_t>(w * h * 4));
    const std::size_t row = static_cast<std::size_t>(w * 4);
    // The first decoded row is the top one and goes last: with h = 4, row 0 lands in row 3 and row
    // 3 in row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(t->pixels.data() + static_cast<std::size_t>(h - 1 - y) * row, data + static_cast<std::size_t>(y) * row, row);
    // The buffer belongs to stb and is released only after the rows have been copied.
    stbi_image_free(data);
    return t;
}

const Texture* Texture::Find(std::string_view textureName) {
    static std::map<std::string, std::unique_ptr<Texture>, std::less<>> loaded;
    if (auto it = loaded.find(textureName); it != loaded.end()) return it->second.get();
    const auto path = std::filesystem::path(Content::Path("textures/" + std::string(textureName) + ".png"));
    std::string error;
    auto t = LoadPng(path, error);
    if (t) {
        // Scene textures are seen at a slant across a whole arena: mipmapped and tiled.
        t->mipmaps = true;
        t->wrap = TextureWrap::Repeat;
    }
    if (!t) Debug::LogError("Texture '" + std::string(textureName) + "' cannot be read from " + path.string() + ": " + error);
    const Texture* raw = t.get();
    // A failed load is stored as null too, so later calls return null without touching the disk or
    // logging again.
    loaded.emplace(std::string(textureName), std::move(t));
    return raw;
}

}  // namespace zemba
