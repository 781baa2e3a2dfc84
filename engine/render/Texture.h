// Textures as CPU images (RGBA, 8 bits a channel, rows bottom-up as GL reads them). A back end
// uploads one whenever version has moved on since its last upload. PNG files load through stb_image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = false;
    std::uint64_t version = 1;

    // The 2 x 2 plain white texture a material uses when its texture is set to none.
    static const Texture* White();
    static const Texture* Black();
    // content/textures/NAME.png, loaded once; null (after one error line naming the file) if it cannot be read.
    static const Texture* Find(std::string_view name);
    // Reads a PNG file (rows flipped to bottom-up); null with `error` set on failure.
    static std::unique_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<Texture> Solid(int width, int height, std::uint32_t rgba);
};

}  // namespace zemba
