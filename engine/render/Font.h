// The UI font: one TrueType face baked once into a coverage atlas (white with alpha) by stb_truetype,
// at BAKED_SIZE pixels; labels of other sizes scale its glyphs. Latin-1 is baked; other characters
// draw as '?'. The face is content/fonts/ui.ttf when the project ships one, else the DejaVu Sans Bold
// that Debian's fonts-dejavu-core installs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zemba {

class Texture;

struct GlyphMetrics {
    // At BAKED_SIZE, relative to the pen on the baseline, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // GL texture coordinates
    float advance = 0;
};

class Font {
public:
    static constexpr float BAKED_SIZE = 64.0f;
    static constexpr int ATLAS_SIZE = 1024;

    // Loaded once; null (after one error line naming the files tried) when no face can be read.
    static Font* Default();
    static std::unique_ptr<Font> Load(const std::filesystem::path& ttf, std::string& error);
    static std::vector<std::filesystem::path> SearchPaths();

    const Texture* texture() const { return atlas.get(); }
    // Every code point gets a glyph: unknown ones get '?'.
    const GlyphMetrics& Glyph(std::uint32_t codepoint) const;
    float ascent() const { return ascender; }    // at BAKED_SIZE, above the baseline
    float descent() const { return descender; }  // at BAKED_SIZE, negative: below the baseline
    float lineHeight() const { return ascender - descender + gap; }
    // Width of plain text at `size` pixels (UTF-8).
    float Measure(const std::string& utf8, float size) const;

private:
    std::unique_ptr<Texture> atlas;
    std::array<GlyphMetrics, 256> glyphs{};
    float ascender = 0, descender = 0, gap = 0;
};

// Decodes one UTF-8 code point at text[i] and moves i past it; malformed bytes read as '?'.
std::uint32_t NextCodepoint(const std::string& text, std::size_t& i);

}  // namespace zemba
