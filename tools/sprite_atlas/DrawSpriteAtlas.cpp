// Draws the UI sprite atlas (content/sprites/atlas.png + atlas.json) and the arena floor tile sheet
// (content/textures/floor_tiles.png) from shapes described here as signed distance functions, so the
// artwork is reproducible and needs no image editor. The shop cards' art, which zemba_card_art renders
// from the parts' voxel clouds into content/sprites/card_art.png + card_art.json, is packed in after
// these sprites. Usage: zemba_sprite_atlas CONTENT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using glm::vec2;
using glm::vec4;
using glm::vec3;
using Sdf = std::function<float(vec2)>;  // distance in pixels, negative inside

// A pixel grid stored row by row with row 0 at the bottom, so y grows upwards just as it does in
// the shapes. Both `at` and the loops that use it index straight into `px`, so x must stay in
// 0..w-1 and y in 0..h-1; an x equal to w would land on the first pixel of the row above.
struct Image {
    int w, h;
    std::vector<vec4> px;  // straight alpha
    Image(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), vec4(0.0f)) {}
    vec4& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

// ---- shapes (centred at the origin, y up) ----
Sdf Circle(float r) { return [r](vec2 p) { return glm::length(p) - r; }; }
// `half` is the outer half size, rounding included: the corner radius is first taken off the box
// and then added back as distance. For Box({59, 59}, 22) at (59, 0), q is (22, -37), the length is
// 22, and 22 - 22 gives 0, exactly on the edge. Keep `round` no larger than the smaller half size.
Sdf Box(vec2 half, float round) {
    return [half, round](vec2 p) {
        vec2 q = glm::abs(p) - half + vec2(round);
        return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
    };
}
// `r` is the middle of the band, not its outer edge: Ring(34, 5) covers radii 31.5 to 36.5.
Sdf Ring(float r, float width) { return [r, width](vec2 p) { return std::fabs(glm::length(p) - r) - width * 0.5f; }; }
// Shifting the shape by `by` means asking the original about the point shifted back. The shape is
// captured by value, here and in the other combinators, so the result stays usable after its
// temporaries are gone.
Sdf Move(Sdf s, vec2 by) { return [s, by](vec2 p) { return s(p - by); }; }
// Turns the shape counter-clockwise about the origin by turning the sample point the other way:
// with 90 degrees, (-50, 0) is looked up at (0, 50). Since the pivot is the origin,
// Rotate(Move(...)) swings a shape around the centre, while Move(Rotate(...)) spins it in place.
Sdf Rotate(Sdf s, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), si = std::sin(a);
    return [s, c, si](vec2 p) { return s({c * p.x + si * p.y, -si * p.x + c * p.y}); };
}
// The sign is exact, but inside overlapping shapes the value is only a bound on the true depth.
// That is enough for Paint, which tests nothing but the sign; an effect that needs real distances
// could not rely on it.
Sdf Union(Sdf a, Sdf b) { return [a, b](vec2 p) { return std::min(a(p), b(p)); }; }
Sdf Cut(Sdf a, Sdf b) { return [a, b](vec2 p) { return std::max(a(p), -b(p)); }; }
// A convex polygon given counter-clockwise.
Sdf Polygon(std::vector<vec2> v) {
    // Keeps the smallest squared distance to an edge and takes one square root at the end, while
    // `s` flips for each edge crossed on one side of the point. An odd number of flips means
    // inside and makes the result negative. The sign comes from counting crossings, so it depends
    // neither on the winding nor on the outline being convex.
    return [v](vec2 p) {
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            vec2 e = v[j] - v[i], w = p - v[i];
            // Clamping the projection to 0..1 keeps the nearest point on the edge itself, so
            // beyond an end the distance is measured to the corner.
            vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            // The height test includes an edge's lower end and leaves out its upper one. A corner
            // level with the point is therefore not counted twice where an outline passes through
            // it, and horizontal edges never flip the sign.
            bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
Sdf Star(float outer, float inner, int points) {
    return [outer, inner, points](vec2 p) {
        // Distance to a star as the nearest of its point triangles.
        float best = 1e9f;
        for (int i = 0; i < points; ++i) {
            // Starting at 90 degrees puts the first point straight up. With five points the half
            // step is 36 degrees, so point 0 has its tip at 90 and its inner corners at 54 and
            // 126, and point 1 starts from that same 126, leaving no gap between neighbours.
            float a0 = glm::radians(90.0f + 360.0f * static_cast<float>(i) / static_cast<float>(points));
            float a1 = a0 + glm::radians(180.0f / static_cast<float>(points));
            float am = a0 - glm::radians(180.0f / static_cast<float>(points));
            // Four corners: the centre, one inner corner, the tip and the other inner corner.
            // Inside the star the distance climbs back to zero along the lines where two of these
            // pieces meet, so only its sign is meaningful there.
            std::vector<vec2> tri = {{0, 0}, {inner * std::cos(am), inner * std::sin(am)}, {outer * std::cos(a0), outer * std::sin(a0)},
                                     {inner * std::cos(a1), inner * std::sin(a1)}};
            best = std::min(best, Polygon(tri)(p));
        }
        return best;
    };
}

// Paints `color` where the shape is, over what is there, with 4 x 4 supersampled coverage.
void Paint(Image& img, vec2 origin, const Sdf& shape, vec4 color, vec2 cellMin, vec2 cellMax) {
    // The bounds are cut down to whole pixels and the upper one is exclusive. They also clip:
    // parts of a shape outside cellMin..cellMax are not drawn, which keeps a sprite out of its
    // neighbours. The rectangle has to lie within the image.
    for (int y = static_cast<int>(cellMin.y); y < static_cast<int>(cellMax.y); ++y)
        for (int x = static_cast<int>(cellMin.x); x < static_cast<int>(cellMax.x); ++x) {
            float cover = 0.0f;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, evenly about its
                    // middle. Subtracting `origin` brings them into the shape's own coordinates.
                    vec2 p = vec2(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                                  static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) - origin;
                    // Each of the 16 samples is worth 1/16, and a sample exactly on the outline
                    // counts as inside; four hits give a coverage of 0.25.
                    cover += shape(p) <= 0.0f ? 1.0f / 16.0f : 0.0f;
                }
            if (cover <= 0.0f) continue;
            vec4& d = img.at(x, y);
            // Source-over blending for straight alpha. The weighted colours are divided by the new
            // alpha, so an edge pixel with coverage 0.25 over an empty pixel keeps the full colour
            // at alpha 0.25 and does not darken towards the black it started from. The test for
            // zero covers a fully transparent colour on an empty pixel.
            const float a = color.a * cover;
            const float outA = a + d.a * (1.0f - a);
            vec3 rgb = outA > 0.0f ? (vec3(color) * a + vec3(d) * d.a * (1.0f - a)) / outA : vec3(0.0f);
            d = vec4(rgb, outA);
        }
}

// Converts to 8 bits per channel and turns the rows over: in a 256-pixel-high image, y = 0 becomes
// PNG row 255. Returns false when stb reports that the file was not written.
bool WritePng(const std::filesystem::path& path, const Image& img) {
    std::vector<std::uint8_t> bytes(img.px.size() * 4);
    // Image rows run bottom-up here (y up); PNG rows run top-down.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Clamping first keeps the rounded value within 0..255, so the narrowing to a byte
            // cannot wrap.
            const vec4 c = glm::clamp(img.px[static_cast<std::size_t>(y * img.w + x)], 0.0f, 1.0f);
            const std::size_t o = static_cast<std::size_t>(((img.h - 1 - y) * img.w + x) * 4);
            for (int k = 0; k < 4; ++k) bytes[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
        }
    return stbi_write_png(path.string().c_str(), img.w, img.h, 4, bytes.data(), img.w * 4) != 0;
}

// A grid of 4 columns and 12 rows, 48 cells in all, filled from left to right and from the top
// down, together with the JSON entry of each sprite. Add relies on a free cell being left, so
// HEIGHT has to grow before a 49th sprite is added. Growing it leaves the JSON positions of
// earlier sprites unchanged, because they are counted from the top.
struct Atlas {
    static constexpr int WIDTH = 512;
    static constexpr int HEIGHT = 1536;  // rows are added at the bottom, so earlier sprites keep their place
    static constexpr int CELL = 128;
    Image img{WIDTH, HEIGHT};
    // The ordered type keeps the entries in the order they were added. Names are the keys: adding
    // a name twice uses up two cells but leaves only the later position in the JSON.
    nlohmann::ordered_json sprites = nlohmann::ordered_json::object();
    int next = 0;

    // A sprite of w x h pixels in the next free cell; `draw` paints it around its centre.
    void Add(const std::string& name, int w, int h, const std::function<void(Image&, vec2, vec2, vec2)>& draw) {
        // The sixth sprite has next = 5, so it goes to column 1, row 1, and its cell starts at
        // (128, 1536 - 256) = (128, 1280) in the image's upward coordinates.
        const int col = next % (WIDTH / CELL), row = next / (WIDTH / CELL);
        ++next;
        const vec2 cellMin(static_cast<float>(col * CELL), static_cast<float>(HEIGHT - (row + 1) * CELL));
        const vec2 centre = cellMin + vec2(CELL * 0.5f);
        // An odd size leaves `lo` on a half pixel. Paint and the JSON entry below both drop that
        // fraction, so the picture and its recorded rectangle still agree. Neither w nor h may
        // exceed CELL, or the sprite would reach into the next cell.
        const vec2 lo = centre - vec2(static_cast<float>(w), static_cast<float>(h)) * 0.5f;
        draw(img, centre, lo, lo + vec2(static_cast<float>(w), static_cast<float>(h)));
        // atlas.json counts from the top-left corner, as image editors do.
        sprites[name] = {{"x", static_cast<int>(lo.x)}, {"y", HEIGHT - static_cast<int>(lo.y) - h}, {"w", w}, {"h", h}};
    }
};

// The order of the Add calls decides the cells, so a sprite inserted in the middle moves all later
// ones. Within a sprite, each Paint lies over the ones before it, which is why outlines and
// shadows come first.
void DrawAtlas(Atlas& a) {
    const vec4 white(1.0f), gold(1.0f, 0.80f, 0.18f, 1.0f), goldDark(0.80f, 0.50f, 0.05f, 1.0f), shine(1.0f, 0.95f, 0.7f, 1.0f);
    a.Add("coin", 112, 112, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Circle(54), goldDark, lo, hi);
        Paint(im, c, Circle(46), gold, lo, hi);
        Paint(im, c, Ring(34, 5), goldDark, lo, hi);
        Paint(im, c, Star(22, 10, 5), goldDark, lo, hi);
        Paint(im, c + vec2(-18, 20), Rotate(Box({14, 6}, 6), 40), vec4(shine.r, shine.g, shine.b, 0.8f), lo, hi);
    });
    a.Add("arrow", 96, 112, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Union(Polygon({{-44, 4}, {44, 4}, {0, 54}}), Box({15, 28}, 4)) , vec4(0.1f, 0.1f, 0.15f, 0.5f), lo + vec2(0, -4), hi);
        Paint(im, c + vec2(0, 3), Union(Polygon({{-40, 6}, {40, 6}, {0, 50}}), Move(Box({12, 26}, 3), {0, -20})), white, lo, hi);
    });
    // The tutorials' pointer: a hand pointing up with its index finger, its tip at the top centre.
    a.Add("hand", 100, 128, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        // `grow` is added to the half sizes and to the rounding alike, which pushes the outline
        // out by the same amount on every side. Drawing hand(4) dark and hand(0) white over it
        // leaves an even border of 4 pixels; the finger then ends at 26 + 30 + 4 = 60 above the
        // centre, within the sprite's half height of 64.
        auto hand = [](float grow) {
            Sdf finger = Move(Box({11 + grow, 30 + grow}, 10 + grow), {-8, 26});
            Sdf palm = Move(Box({30 + grow, 27 + grow}, 14 + grow), {4, -24});
            Sdf thumb = Move(Rotate(Box({9 + grow, 19 + grow}, 8 + grow), 35), {-28, -14});
            return Union(Union(finger, palm), thumb);
        };
        Paint(im, c, hand(4), vec4(0.1f, 0.1f, 0.15f, 0.85f), lo, hi);
        Paint(im, c, hand(0), white, lo, hi);
        Paint(im, c + vec2(-8, 44), Box({6, 5}, 4), vec4(0.85f, 0.85f, 0.9f, 1.0f), lo, hi);
    });
    a.Add("joystick_base", 124, 124, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Circle(60), vec4(0.05f, 0.05f, 0.1f, 0.35f), lo, hi);
        Paint(im, c, Ring(56, 6), vec4(1, 1, 1, 0.85f), lo, hi);
        // The triangle sits 40 to 50 pixels above the centre, and quarter turns about that centre
        // carry it to the left, bottom and right, just within the ring's inner edge at 53.
        for (int i = 0; i < 4; ++i)
            Paint(im, c, Rotate(Move(Polygon({{-8, 40}, {8, 40}, {0, 50}}), {0, 0}), 90.0f * static_cast<float>(i)), vec4(1, 1, 1, 0.7f), lo, hi);
    });
    a.Add("joystick_knob", 84, 84, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Circle(40), vec4(0.55f, 0.6f, 0.7f, 1.0f), lo, hi);
        // Raising the smaller disc by 3 makes the grey rim uneven, 3 pixels at the top and 9 at
        // the bottom, which reads as thickness.
        Paint(im, c + vec2(0, 3), Circle(34), white, lo, hi);
        Paint(im, c + vec2(-10, 12), Circle(10), vec4(1, 1, 1, 0.6f), lo, hi);
    });
    a.Add("health_bar_back", 124, 28, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Box({61, 13}, 12), vec4(0.05f, 0.05f, 0.08f, 0.85f), lo, hi);
    });
    // The fill's box is 4 pixels smaller than the back's on each side, so centred on it the fill
    // leaves an even dark border.
    a.Add("health_bar_fill", 116, 20, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Box({57, 9}, 8), white, lo, hi);
        Paint(im, c + vec2(0, 4), Box({52, 2}, 2), vec4(1, 1, 1, 0.5f), lo, hi);
    });
    a.Add("panel", 120, 120, [&](Image& im, vec2 c, vec2 lo, vec2 hi) { Paint(im, c, Box({59, 59}, 22), white, lo, hi); });
    a.Add("circle", 120, 120, [&](Image& im, vec2 c, vec2 lo, vec2 hi) { Paint(im, c, Circle(59), white, lo, hi); });
    a.Add("icon_wrench", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Sdf head = Cut(Circle(22), Move(Box({8, 16}, 1), {0, 14}));
        Sdf w = Union(Rotate(Box({8, 36}, 6), 45), Move(head, {24, 24}));
        Paint(im, c, Union(w, Move(Circle(10), {-26, -26})), white, lo, hi);
    });
    a.Add("icon_heart", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        // The two discs form the lobes, and the four-cornered piece adds the point at the bottom
        // and fills the space between them.
        Sdf h = Union(Union(Move(Circle(22), {-18, 10}), Move(Circle(22), {18, 10})), Polygon({{-38, 0}, {0, -40}, {38, 0}, {0, 20}}));
        Paint(im, c, h, white, lo, hi);
    });
    a.Add("icon_star", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) { Paint(im, c, Star(46, 20, 5), white, lo, hi); });
    a.Add("icon_bolt", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        // This outline is concave and listed clockwise; Polygon's crossing count handles both.
        Paint(im, c, Polygon({{-4, 48}, {24, 48}, {6, 8}, {22, 8}, {-16, -48}, {-6, -2}, {-22, -2}}), white, lo, hi);
    });
    a.Add("icon_shield", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Polygon({{-36, 40}, {36, 40}, {36, 4}, {0, -46}, {-36, 4}}), white, lo, hi);
        Paint(im, c, Polygon({{-24, 30}, {24, 30}, {24, 6}, {0, -30}, {-24, 6}}), vec4(0.6f, 0.65f, 0.75f, 1.0f), lo, hi);
    });
    a.Add("icon_target", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Ring(38, 8), white, lo, hi);
        Paint(im, c, Ring(18, 8), white, lo, hi);
        Paint(im, c, Union(Box({48, 3}, 1), Box({3, 48}, 1)), white, lo, hi);
    });
    // ---- the garage menu ----
    const vec4 slate(0.13f, 0.15f, 0.22f, 1.0f), slateEdge(0.22f, 0.25f, 0.34f, 1.0f);
    a.Add("icon_car", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Sdf body = Union(Move(Box({46, 14}, 7), {0, -6}), Polygon({{-26, 6}, {24, 6}, {14, 30}, {-16, 30}}));
        Sdf windows = Union(Polygon({{-19, 10}, {-3, 10}, {-3, 24}, {-12, 24}}), Polygon({{3, 10}, {18, 10}, {10, 24}, {3, 24}}));
        Sdf wheels = Union(Move(Circle(12), {-26, -22}), Move(Circle(12), {26, -22}));
        // Windows and hubs are cut from the joined shape instead of being painted over it, so they
        // are transparent and show whatever lies behind the icon.
        Paint(im, c, Cut(Union(body, wheels), Union(windows, Union(Move(Circle(5), {-26, -22}), Move(Circle(5), {26, -22})))), white, lo, hi);
    });
    a.Add("icon_battle", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        // Two crossed swords.
        for (float side : {-1.0f, 1.0f}) {
            // Each sword is built upright and then turned 40 degrees to one side about the
            // sprite's centre, which lies within the blade, so the two cross there.
            Sdf blade = Union(Move(Box({5, 30}, 2), {0, 8}), Polygon({{-5, 38}, {5, 38}, {0, 48}}));
            Sdf hilt = Union(Move(Box({16, 4}, 2), {0, -24}), Move(Box({4, 12}, 2), {0, -38}));
            Paint(im, c, Rotate(Union(blade, hilt), side * 40.0f), white, lo, hi);
        }
    });
    a.Add("icon_turret", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        // The cut box covers everything below the disc's middle, which leaves a dome; only then is
        // the dome moved down to the base.
        Sdf base = Union(Move(Box({40, 10}, 4), {0, -34}), Move(Cut(Circle(26), Move(Box({30, 30}, 0), {0, -30})), {0, -22}));
        Sdf barrel = Move(Rotate(Box({34, 7}, 3), 25), {22, 10});
        Paint(im, c, Union(base, barrel), white, lo, hi);
    });
    // Shared by both sound icons, so the speaker stays in the same place when one replaces the
    // other.
    auto speaker = [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Union(Move(Box({10, 14}, 2), {-28, 0}), Polygon({{-22, -14}, {4, -36}, {4, 36}, {-22, 14}})), white, lo, hi);
    };
    a.Add("icon_sound_on", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        speaker(im, c, lo, hi);
        // The box removes the left half of each ring, leaving two arcs that open out from the
        // cone's mouth at x = 4.
        for (float r : {18.0f, 32.0f}) Paint(im, c + vec2(4, 0), Cut(Ring(r, 6), Move(Box({40, 60}, 0), {-40, 0})), white, lo, hi);
    });
    a.Add("icon_sound_off", 100, 100, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        speaker(im, c, lo, hi);
        Paint(im, c + vec2(28, 0), Union(Rotate(Box({16, 4}, 2), 45), Rotate(Box({16, 4}, 2), -45)), white, lo, hi);
    });
    // Backgrounds carry their own colour: the menu tints them white and fades their alpha.
    a.Add("bar_button", 120, 120, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Box({58, 58}, 18), slateEdge, lo, hi);
        Paint(im, c, Box({54, 54}, 15), slate, lo, hi);
    });
    a.Add("tab_on", 120, 120, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Box({59, 59}, 20), vec4(0.96f, 0.93f, 0.86f, 1.0f), lo, hi);
    });
    a.Add("tab_off", 120, 120, [&](Image& im, vec2 c, vec2 lo, vec2 hi) { Paint(im, c, Box({59, 59}, 20), slateEdge, lo, hi); });
    a.Add("badge", 64, 64, [&](Image& im, vec2 c, vec2 lo, vec2 hi) {
        Paint(im, c, Circle(31), vec4(1, 1, 1, 1), lo, hi);
        Paint(im, c, Circle(26), vec4(0.9f, 0.16f, 0.12f, 1.0f), lo, hi);
        Paint(im, c, Union(Move(Box({4, 11}, 3), {0, 6}), Move(Circle(4), {0, -13})), white, lo, hi);
    });
}

// The card sheet's sprites, each copied into a cell of its own; false when the sheet is there but
// cannot be read (a missing sheet adds nothing).
bool AddCardArt(Atlas& a, const std::filesystem::path& sprites) {
    // The JSON alone decides whether there is a sheet: without it nothing is added, and with it a
    // PNG that cannot be loaded is an error.
    const std::filesystem::path png = sprites / "card_art.png", json = sprites / "card_art.json";
    if (!std::filesystem::exists(json)) return true;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which is tested
    // below together with the pixels.
    const nlohmann::ordered_json sheet = nlohmann::ordered_json::parse(std::ifstream(json), nullptr, false);
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, which the step of 4 bytes per
    // pixel below depends on.
    stbi_uc* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 4);
    if (sheet.is_discarded() || !sheet.contains("sprites") || !pixels) {
        stbi_image_free(pixels);
        return false;
    }
    for (const auto& [name, r] : sheet["sprites"].items()) {
        const int x0 = r.value("x", 0), y0 = r.value("y", 0), sw = r.value("w", 0), sh = r.value("h", 0);
        // An entry that is empty, reaches outside the sheet or is larger than a cell is passed
        // over without taking a cell or failing the run. A missing w or h reads as 0 and is
        // dropped here too.
        if (x0 < 0 || y0 < 0 || sw <= 0 || sh <= 0 || x0 + sw > w || y0 + sh > h || sw > Atlas::CELL || sh > Atlas::CELL) continue;
        // Add runs the callback before it returns, so capturing the loop's variables by reference
        // is fine, and `pixels` has to stay allocated until the loop is over.
        a.Add(name, sw, sh, [&](Image& im, vec2, vec2 lo, vec2) {
            // The sheet's rows run top-down, the atlas image's bottom-up.
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x) {
                    const stbi_uc* p = pixels + (static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x0 + x)) * 4;
                    // Overwrites instead of blending. With sh = 100, sheet row 0 goes to lo.y +
                    // 99, the sprite's top row.
                    im.at(static_cast<int>(lo.x) + x, static_cast<int>(lo.y) + sh - 1 - y) = vec4(p[0], p[1], p[2], p[3]) / 255.0f;
                }
        });
    }
    stbi_image_free(pixels);
    return true;
}

// A 4 x 4 sheet of 64-pixel floor tiles: 0 is the plain tile, 1..15 carry a small mark each.
void DrawTiles(Image& img) {
    const vec4 base(0.80f, 0.80f, 0.82f, 1.0f), edge(0.68f, 0.68f, 0.72f, 1.0f), mark(0.70f, 0.70f, 0.74f, 1.0f);
    for (int i = 0; i < 16; ++i) {
        const int col = i % 4, row = i / 4;
        // (3 - row) puts tile 0 at the top left of the finished PNG; tile 6, in column 2 and row
        // 1, starts at (128, 128) here.
        const vec2 lo(static_cast<float>(col * 64), static_cast<float>((3 - row) * 64)), hi = lo + vec2(64.0f);
        const vec2 c = lo + vec2(32.0f);
        // The darker square shows as a line one pixel wide around the lighter one, so two tiles
        // side by side have a seam of two pixels.
        Paint(img, c, Box({32, 32}, 0), edge, lo, hi);
        Paint(img, c, Box({31, 31}, 2), base, lo, hi);
        if (i == 0) continue;
        // The marks repeat every five tiles: 1, 6 and 11 get the plus, 5, 10 and 15 the ring. The
        // bar also changes direction with the tile's parity, 135 degrees for tile 3 and 45 for
        // tile 8.
        switch (i % 5) {
            case 0: Paint(img, c, Ring(12, 3), mark, lo, hi); break;
            case 1: Paint(img, c, Union(Box({14, 2}, 1), Box({2, 14}, 1)), mark, lo, hi); break;
            case 2: for (int k = -1; k <= 1; ++k) Paint(img, c + vec2(static_cast<float>(k) * 12.0f, 0.0f), Circle(3), mark, lo, hi); break;
            case 3: Paint(img, c, Rotate(Box({16, 2}, 1), 45.0f + 90.0f * static_cast<float>(i % 2)), mark, lo, hi); break;
            case 4: Paint(img, c, Polygon({{-10, -6}, {10, -6}, {0, 10}}), mark, lo, hi); break;
        }
        // The corner dot sets the later tiles apart from earlier ones with the same mark, such as
        // 11 from 1 and 6.
        if (i > 9) Paint(img, c + vec2(-20, 20), Circle(2), mark, lo, hi);
    }
}

}  // namespace

// Exits with 2 for wrong usage and 1 when an input or an image fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zemba_sprite_atlas CONTENT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "sprites");
    std::filesystem::create_directories(root / "textures");

    Atlas atlas;
    DrawAtlas(atlas);
    // Has to follow DrawAtlas: the drawn sprites then keep the first cells however many cards the
    // sheet holds.
    if (!AddCardArt(atlas, root / "sprites")) {
        std::fprintf(stderr, "zemba_sprite_atlas: cannot read the card sheet %s\n", (root / "sprites/card_art.png").string().c_str());
        return 1;
    }
    nlohmann::ordered_json j;
    j["size"] = {Atlas::WIDTH, Atlas::HEIGHT};
    j["sprites"] = atlas.sprites;
    // These names have to match those given to Add.
    j["sheets"] = {{"default", {"coin", "icon_star", "icon_heart", "icon_wrench", "icon_bolt"}}};
    // The picture goes first, so when it fails the run ends with the existing atlas.json
    // untouched.
    if (!WritePng(root / "sprites/atlas.png", atlas.img)) {
        std::fprintf(stderr, "zemba_sprite_atlas: cannot write %s\n", (root / "sprites/atlas.png").string().c_str());
        return 1;
    }
    std::ofstream(root / "sprites/atlas.json") << j.dump(2) << '\n';

    Image tiles(256, 256);
    DrawTiles(tiles);
    if (!WritePng(root / "textures/floor_tiles.png", tiles)) {
        std::fprintf(stderr, "zemba_sprite_atlas: cannot write the floor tiles\n");
        return 1;
    }
    std::printf("zemba_sprite_atlas: %zu sprites, floor tiles written under %s\n", atlas.sprites.size(), root.string().c_str());
    return 0;
}
