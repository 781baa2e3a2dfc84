/*
 * Reads a TrueType face, packs its Latin-1 glyphs into one square coverage image and answers glyph
 * and width queries from the result. Load does all the stb_truetype work and leaves a table of
 * metrics indexed by code point plus an RGBA atlas. Default runs Load over the search paths and
 * keeps the first face that succeeds. Text is walked with NextCodepoint, whose result Glyph turns
 * into metrics; Measure joins the two.
 */
#include "engine/render/Font.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Content.h"
#include "engine/render/Texture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zemba {

// The caller keeps i below s.size(). A lead byte counts only when its continuation bytes are
// present within the string; otherwise i moves one byte, so decoding picks up again at the next
// byte.
std::uint32_t NextCodepoint(const std::string& s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    std::uint32_t cp = '?';
    std::size_t len = 1;
    if (b < 0x80) {
        cp = b;
    } else if ((b & 0xE0) == 0xC0 && cont(1)) {
        // Bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, and i moves by 2.
        cp = ((b & 0x1Fu) << 6) | byte(1);
        len = 2;
    } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        cp = ((b & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
        len = 3;
    } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        cp = ((b & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
        len = 4;
    }
    i += len;
    return cp;
}

std::vector<std::filesystem::path> Font::SearchPaths() {
    return {std::filesystem::path(Content::Path("fonts/ui.ttf")), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

Font* Font::Default() {
    // A failed search is remembered as well: later calls return null without trying the files or
    // logging again.
    static std::unique_ptr<Font> font = [] {
        std::string tried;
        for (const auto& p : SearchPaths()) {
            std::string error;
            if (auto f = Load(p, error)) return f;
            tried += (tried.empty() ? "" : ", ") + p.string() + " (" + error + ")";
        }
        Debug::LogError("Font: no UI font could be read; labels are not drawn. Tried " + tried +
                        ". Install fonts-dejavu-core or ship content/fonts/ui.ttf");
        return std::unique_ptr<Font>();
    }();
    return font.get();
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& ttf, std::string& error) {
    std::ifstream in(ttf, std::ios::binary);
    if (!in) {
        error = "missing";
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The stb structures point into data, so it has to outlive the last stb call
    // below.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "not a TrueType font";
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    std::vector<unsigned char> coverage(static_cast<std::size_t>(ATLAS_SIZE * ATLAS_SIZE));
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, coverage.data(), ATLAS_SIZE, ATLAS_SIZE, 0, 2, nullptr)) {
        error = "cannot bake";
        return nullptr;
    }
    std::array<stbtt_packedchar, 256> chars{};
    stbtt_pack_range ranges[2]{};
    ranges[0].font_size = BAKED_SIZE;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    // Offsetting by the first code point makes chars indexable by code point: 32 to 126 here, 160
    // to 255 in the second range. The control codes between stay zeroed.
    ranges[0].chardata_for_range = chars.data() + 32;
    ranges[1].font_size = BAKED_SIZE;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = chars.data() + 160;
    const int ok = stbtt_PackFontRanges(&pack, data.data(), 0, ranges, 2);
    // Ends the packing before the result is tested, so the failure path releases the context's
    // memory too.
    stbtt_PackEnd(&pack);
    if (!ok) {
        error = "glyphs do not fit the atlas";
        return nullptr;
    }
    // The same pixel height as in the pack ranges, so the line metrics and the glyph boxes share
    // one scale.
    const float scale = stbtt_ScaleForPixelHeight(&info, BAKED_SIZE);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    f->ascender = static_cast<float>(asc) * scale;
    f->descender = static_cast<float>(desc) * scale;
    f->gap = static_cast<float>(gap) * scale;

    const float inv = 1.0f / static_cast<float>(ATLAS_SIZE);
    for (int cp = 0; cp < 256; ++cp) {
        const stbtt_packedchar& c = chars[static_cast<std::size_t>(cp)];
        GlyphMetrics& g = f->glyphs[static_cast<std::size_t>(cp)];
        // Entries outside both ranges keep an advance of 0, which Glyph takes as a sign to use
        // '?'.
        if (c.x1 == 0 && c.xadvance == 0.0f) continue;
        g.x0 = c.xoff;
        g.x1 = c.xoff2;
        g.y0 = -c.yoff2;  // stb measures y down from the baseline
        g.y1 = -c.yoff;
        // The coverage image is stored bottom-up below, so v flips.
        g.u0 = static_cast<float>(c.x0) * inv;
        g.u1 = static_cast<float>(c.x1) * inv;
        // A glyph packed in rows 0 to 64 gets v0 = 1 - 64/1024 = 0.9375 and v1 = 1.
        g.v0 = 1.0f - static_cast<float>(c.y1) * inv;
        g.v1 = 1.0f - static_cast<float>(c.y0) * inv;
        g.advance = c.xadvance;
    }
    f->atlas = std::make_unique<Texture>();
    Texture& t = *f->atlas;
    t.name = "font atlas";
    t.width = ATLAS_SIZE;
    t.height = ATLAS_SIZE;
    t.pixels.resize(static_cast<std::size_t>(ATLAS_SIZE * ATLAS_SIZE * 4));
    for (int y = 0; y < ATLAS_SIZE; ++y)
        for (int x = 0; x < ATLAS_SIZE; ++x) {
            const std::size_t src = static_cast<std::size_t>(y * ATLAS_SIZE + x);
            // Coverage row 0 lands in pixel row 1023. This flip and the v formula above must
            // change together.
            const std::size_t dst = static_cast<std::size_t>(((ATLAS_SIZE - 1 - y) * ATLAS_SIZE + x) * 4);
            t.pixels[dst] = t.pixels[dst + 1] = t.pixels[dst + 2] = 255;
            t.pixels[dst + 3] = coverage[src];
        }
    return f;
}

const GlyphMetrics& Font::Glyph(std::uint32_t cp) const {
    if (cp < 256 && glyphs[cp].advance > 0.0f) return glyphs[cp];
    return glyphs['?'];
}

float Font::Measure(const std::string& utf8, float size) const {
    float w = 0.0f;
    // NextCodepoint advances i. Advances are summed without kerning, and a line break has no
    // glyph, so it counts as wide as '?'.
    for (std::size_t i = 0; i < utf8.size();) w += Glyph(NextCodepoint(utf8, i)).advance;
    // Advances adding up to 100 at the baked 64 pixels measure 50 at size 32.
    return w * size / BAKED_SIZE;
}

}  // namespace zemba
