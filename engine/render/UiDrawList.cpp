/*
 * Turns the canvas tree into vertices, indices and a list of batches in drawing order. Build runs
 * the layout pass, sorts the root canvases and walks each one; Walk hands images and labels to
 * AddImage and AddLabel, which go from rect units to screen pixels through RectMap. All geometry
 * ends in Triangle, which appends the vertices and indices and extends the last batch. AddImage
 * and AddLabel add to what is already in the arrays, so starting afresh takes a Clear, as Build
 * does.
 */
#include "engine/render/UiDrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

namespace zemba {
namespace {

// A point of the element's rect, given in rect units from its bottom-left corner, on screen.
struct RectMap {
    std::array<glm::vec2, 4> c;  // bottom-left, top-left, top-right, bottom-right
    float w = 0.0f;
    float h = 0.0f;
    // Builds the point from the bottom-left corner and the two edges that leave it, so a rotated
    // or skewed rect maps correctly too. Unit does the same with fractions of the rect in place of
    // rect units.
    glm::vec2 operator()(float x, float y) const { return c[0] + (x / w) * (c[3] - c[0]) + (y / h) * (c[1] - c[0]); }
    glm::vec2 Unit(float u, float v) const { return c[0] + u * (c[3] - c[0]) + v * (c[1] - c[0]); }
};

bool MapOf(const RectTransform& rt, RectMap& m) {
    if (!rt.GetScreenCorners(m.c)) return false;
    const Rect r = rt.rect();
    m.w = r.width;
    m.h = r.height;
    // An empty rect is refused because RectMap divides by w and h; callers then skip the element.
    return m.w > 0.0f && m.h > 0.0f;
}

glm::vec2 Lerp2(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

// The point where a ray from the square's centre at `degrees` (counter-clockwise from +x) leaves the
// unit square.
glm::vec2 SquareEdge(float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float cx = std::cos(r), sy = std::sin(r);
    // Dividing by the larger component stretches the unit direction until it touches the square's
    // side. At 45 degrees both are about 0.707, which gives the corner (1, 1); at 0 degrees the
    // result is (1, 0.5). The larger of the two is at least 0.707, so the division is sound.
    const float m = std::max(std::fabs(cx), std::fabs(sy));
    return {0.5f + 0.5f * cx / m, 0.5f + 0.5f * sy / m};
}

}  // namespace

UiDrawList::UiDrawList() {
    verts.reserve(4096);
    idx.reserve(6144);
}

void UiDrawList::Clear() {
    verts.clear();
    idx.clear();
    batchList.clear();
    // The vectors keep their capacity for the next build. The area is not reset here, since
    // AddImage and AddLabel each restart it.
    images = glyphs = inlineSprites = 0;
}

void UiDrawList::UseTexture(const Texture* texture) {
    // Only the last batch is considered for merging. Joining an earlier batch with the same
    // texture would move these triangles beneath whatever was drawn in between.
    if (!batchList.empty() && batchList.back().texture == texture) return;
    if (!batchList.empty() && batchList.back().indexCount == 0) {
        batchList.back().texture = texture;
        return;
    }
    batchList.push_back({texture, static_cast<std::uint32_t>(idx.size()), 0});
}

void UiDrawList::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc, glm::vec4 color,
                          const Texture* texture) {
    // This has to come before the indices are appended, because a new batch takes the current
    // index count as its firstIndex.
    UseTexture(texture);
    const auto base = static_cast<std::uint32_t>(verts.size());
    verts.push_back({a, ua, color});
    verts.push_back({b, ub, color});
    verts.push_back({c, uc, color});
    idx.insert(idx.end(), {base, base + 1, base + 2});
    batchList.back().indexCount += 3;
    // Half the absolute cross product of two edges, so winding does not matter. Overlapping
    // triangles are each counted in full.
    area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

void UiDrawList::Quad(const glm::vec2 p[4], glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, const Texture* texture) {
    // p: bottom-left, top-left, top-right, bottom-right.
    Triangle(p[0], p[1], p[2], uvMin, {uvMin.x, uvMax.y}, uvMax, color, texture);
    Triangle(p[0], p[2], p[3], uvMin, uvMax, {uvMax.x, uvMin.y}, color, texture);
}

void UiDrawList::AddImage(const Image& image) {
    area = 0.0f;
    RectMap m;
    if (!MapOf(image.rectTransform(), m)) return;
    const glm::vec4 color = image.effectiveColor();
    // Leaving before the counter means that a practically invisible image is neither drawn nor
    // counted.
    if (color.a <= 0.001f) return;
    // A null texture with the full 0..1 range stands for plain colour. An image with no sprite, or
    // whose sprite is not found, keeps these values and is drawn as a coloured rect.
    const Texture* tex = nullptr;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    if (!image.sprite().empty()) {
        if (SpriteAtlas* atlas = SpriteAtlas::Default()) {
            if (const SpriteRect* s = atlas->Find(image.sprite())) {
                tex = atlas->texture();
                uvMin = s->uvMin;
                uvMax = s->uvMax;
            } else {
                atlas->WarnMissing(image.sprite());
            }
        }
    }
    ++images;
    // Positions and texture coordinates come from the same unit-square point, so a partial fill
    // crops the sprite instead of squeezing it.
    auto uvAt = [&](glm::vec2 unit) { return Lerp2(uvMin, uvMax, unit); };
    auto quadUnit = [&](glm::vec2 lo, glm::vec2 hi) {
        const glm::vec2 p[4] = {m.Unit(lo.x, lo.y), m.Unit(lo.x, hi.y), m.Unit(hi.x, hi.y), m.Unit(hi.x, lo.y)};
        Quad(p, uvAt(lo), uvAt(hi), color, tex);
    };
    const float fill = image.fillAmount();
    if (image.type != ImageType::Filled || fill >= 1.0f) {
        quadUnit({0, 0}, {1, 1});
        return;
    }
    if (fill <= 0.0f) return;
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // The kept strip touches the origin side: a fill of 0.25 covers x from 0.75 to 1 for
            // Right, and from 0 to 0.25 otherwise.
            if (image.fillOrigin == static_cast<int>(OriginHorizontal::Right)) quadUnit({1.0f - fill, 0}, {1, 1});
            else quadUnit({0, 0}, {fill, 1});
            break;
        case FillMethod::Vertical:
            if (image.fillOrigin == static_cast<int>(OriginVertical::Top)) quadUnit({0, 1.0f - fill}, {1, 1});
            else quadUnit({0, 0}, {1, fill});
            break;
        case FillMethod::Radial360: {
            // The sweep starts at the origin side and turns clockwise (negative angles) or not; the
            // corners inside it are added so that every fan triangle has both outer points on one side.
            static constexpr float START[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // Bottom, Right, Top, Left
            // An origin outside 0..3 is clamped, so it cannot read past the table.
            const float start = START[std::clamp(image.fillOrigin, 0, 3)];
            const float dir = image.fillClockwise ? -1.0f : 1.0f;
            const float sweep = 360.0f * fill;
            // At most six entries are used: the start, up to four corners and the end of the
            // sweep.
            std::array<float, 8> steps{};
            int n = 0;
            steps[static_cast<std::size_t>(n++)] = 0.0f;
            for (float corner = 45.0f; corner < 360.0f; corner += 90.0f) {
                // Distance from the start to this corner along the sweep direction.
                float d = std::fmod((corner - start) * dir + 720.0f, 360.0f);
                // Only corners strictly inside the sweep count. For a clockwise quarter from the
                // bottom, start is -90 and sweep is 90; the corner at 225 lies (225 + 90) * -1 +
                // 720 = 405, so 45 degrees along, and is kept. The others lie at 135, 225 and 315
                // and are dropped, leaving steps 0, 45 and 90, which make two triangles.
                if (d > 0.0f && d < sweep) steps[static_cast<std::size_t>(n++)] = d;
            }
            steps[static_cast<std::size_t>(n++)] = sweep;
            // The corners were visited by angle, not by distance along the sweep, so they must be
            // sorted before neighbours can be joined into triangles.
            for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
                for (int k = i; k > 0 && steps[static_cast<std::size_t>(k - 1)] > steps[static_cast<std::size_t>(k)]; --k)
                    std::swap(steps[static_cast<std::size_t>(k - 1)], steps[static_cast<std::size_t>(k)]);
            const glm::vec2 centre{0.5f, 0.5f};
            for (int i = 0; i + 1 < n; ++i) {
                const glm::vec2 a = SquareEdge(start + dir * steps[static_cast<std::size_t>(i)]);
                const glm::vec2 b = SquareEdge(start + dir * steps[static_cast<std::size_t>(i + 1)]);
                Triangle(m.Unit(centre.x, centre.y), m.Unit(a.x, a.y), m.Unit(b.x, b.y), uvAt(centre), uvAt(a), uvAt(b), color,
                         tex);
            }
            break;
        }
    }
}

void UiDrawList::AddLabel(const RichTextLabel& label, float time) {
    area = 0.0f;
    Font* font = Font::Default();
    RectMap m;
    if (!font || !MapOf(label.rectTransform(), m)) return;
    const float groupAlpha = CanvasGroup::GroupAlpha(label.gameObject());
    if (groupAlpha * label.alpha() <= 0.001f) return;
    SpriteAtlas* atlas = SpriteAtlas::Default();

    // 1. Elements: one per character or inline sprite; breaks end a line.
    elements.clear();
    lines.clear();
    // Font metrics are relative to the baked size; multiplying by a text size and em scales them
    // to rect units.
    const float em = 1.0f / Font::BAKED_SIZE;
    LayoutLine line{0, 0, 0.0f, label.fontSize()};
    auto endLine = [&](int end) {
        line.end = end;
        // Trailing spaces do not count toward the width alignment sees.
        float w = 0.0f;
        int last = line.end;
        while (last > line.begin && elements[static_cast<std::size_t>(last - 1)].space) --last;
        for (int i = line.begin; i < last; ++i) w += elements[static_cast<std::size_t>(i)].width;
        line.width = w;
        lines.push_back(line);
        // The next line begins where this one ended, so the lines cover the elements without gaps.
        // Its size starts at the label's own, which gives an empty line its height.
        line = LayoutLine{end, end, 0.0f, label.fontSize()};
    };
    float x = 0.0f;
    for (const RichTextItem& item : label.parsed().items) {
        glm::vec4 color = label.ItemColor(item);
        color.a *= groupAlpha;
        const float size = item.size > 0.0f ? item.size : label.fontSize();
        if (item.kind == RichTextKind::LineBreak) {
            endLine(static_cast<int>(elements.size()));
            x = 0.0f;
            continue;
        }
        if (item.kind == RichTextKind::Sprite) {
            const SpriteRect* s = nullptr;
            if (atlas) {
                s = item.spriteIndex >= 0 ? atlas->FromSheet(label.spriteSheet, item.spriteIndex) : atlas->Find(item.spriteName);
                if (!s)
                    atlas->WarnMissing(item.spriteIndex >= 0 ? (label.spriteSheet.empty() ? std::string("default") : label.spriteSheet) +
                                                                   "[" + std::to_string(item.spriteIndex) + "]"
                                                             : item.spriteName);
            }
            // A sprite that cannot be found takes up no room in the line.
            if (!s) continue;
            const float w = size * s->pixelSize.x / s->pixelSize.y * 1.05f;
            // Sprites keep their own colours: the white tint takes only the alpha of the text run.
            // The 1.05 in the width leaves a small margin around the picture.
            elements.push_back({w, size, 0, s, {1.0f, 1.0f, 1.0f, color.a}, item.wave, false});
            line.size = std::max(line.size, size);
            x += w;
            continue;
        }
        for (std::size_t i = 0; i < item.text.size();) {
            const std::uint32_t cp = NextCodepoint(item.text, i);
            const bool space = cp == ' ';
            const float w = font->Glyph(cp).advance * size * em;
            // Word wrap: a character that runs past the right edge moves its word to a new line.
            if (!space && x + w > m.w && static_cast<int>(elements.size()) > line.begin) {
                int breakAt = -1;
                for (int k = static_cast<int>(elements.size()) - 1; k >= line.begin; --k)
                    if (elements[static_cast<std::size_t>(k)].space) {
                        breakAt = k + 1;
                        break;
                    }
                // With no space on the line the word itself is split, just before the character
                // that did not fit.
                if (breakAt < 0) breakAt = static_cast<int>(elements.size());
                endLine(breakAt);
                x = 0.0f;
                for (int k = breakAt; k < static_cast<int>(elements.size()); ++k) {
                    x += elements[static_cast<std::size_t>(k)].width;
                    line.size = std::max(line.size, elements[static_cast<std::size_t>(k)].size);
                }
            }
            elements.push_back({w, size, cp, nullptr, color, item.wave, space});
            line.size = std::max(line.size, size);
            x += w;
        }
    }
    // The last line has no break after it, so it is closed here.
    endLine(static_cast<int>(elements.size()));

    // 2. Lines stacked from the top, aligned inside the rect.
    float total = 0.0f;
    for (const auto& l : lines) total += l.size * font->lineHeight() * em;
    const int a = static_cast<int>(label.alignment);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
    // Here top is the upper edge of the text block, measured from the rect's bottom. With a height
    // of 100 and a total of 40 it is 100, 70 or 40 for upper, middle and lower.
    float top = row == 0 ? m.h : row == 1 ? (m.h + total) * 0.5f : total;
    const Texture* fontTex = font->texture();
    for (const auto& l : lines) {
        const float baseline = top - l.size * font->ascent() * em;
        top -= l.size * font->lineHeight() * em;
        float pen = col == 0 ? 0.0f : col == 1 ? (m.w - l.width) * 0.5f : m.w - l.width;
        for (int i = l.begin; i < l.end; ++i) {
            const LayoutElement& e = elements[static_cast<std::size_t>(i)];
            const float s = e.size * em;
            // The pen position shifts the phase, so neighbouring characters bob out of step. The
            // lift reaches 15% of the size: 6 units at size 40.
            const float lift = e.wave ? std::sin(time * 6.0f - pen * 0.08f) * e.size * 0.15f : 0.0f;
            glm::vec4 color = e.color;
            if (label.enableVertexGradient) {
                // The gradient is sampled once per element, at its pen position and baseline, so
                // each character has one flat colour. The clamp covers text that overflows the
                // rect.
                const float u = std::clamp(pen / m.w, 0.0f, 1.0f), v = std::clamp(baseline / m.h, 0.0f, 1.0f);
                const auto& g = label.colorGradient;
                color *= (g.bottomLeft * (1 - u) + g.bottomRight * u) * (1 - v) + (g.topLeft * (1 - u) + g.topRight * u) * v;
            }
            if (e.codepoint == 0) {
                const auto* sp = static_cast<const SpriteRect*>(e.sprite);
                const float y0 = baseline + font->descent() * s * 0.6f + lift, y1 = y0 + e.size;
                const float x0 = pen + e.width * 0.025f, x1 = x0 + e.size * sp->pixelSize.x / sp->pixelSize.y;
                const glm::vec2 p[4] = {m(x0, y0), m(x0, y1), m(x1, y1), m(x1, y0)};
                // The atlas cannot be null here, because sprite elements are added only after a
                // lookup in it succeeded.
                Quad(p, sp->uvMin, sp->uvMax, color, atlas->texture());
                ++inlineSprites;
            } else if (!e.space) {
                const GlyphMetrics& g = font->Glyph(e.codepoint);
                const float x0 = pen + g.x0 * s, x1 = pen + g.x1 * s;
                const float y0 = baseline + g.y0 * s + lift, y1 = baseline + g.y1 * s + lift;
                // A glyph with an empty box draws nothing, but the pen still moves on by its width
                // below.
                if (x1 > x0 && y1 > y0) {
                    const glm::vec2 p[4] = {m(x0, y0), m(x0, y1), m(x1, y1), m(x1, y0)};
                    Quad(p, {g.u0, g.v0}, {g.u1, g.v1}, color, fontTex);
                    ++glyphs;
                }
            }
            pen += e.width;
        }
    }
}

void UiDrawList::Walk(const Transform& node, float time) {
    const GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    // A disabled canvas hides its whole subtree, whereas a disabled image or label hides only
    // itself and its children are still visited.
    if (const Canvas* c = go.GetComponent<Canvas>(); c && !c->enabled()) return;
    if (const Image* img = go.GetComponent<Image>(); img && img->enabled()) AddImage(*img);
    if (const RichTextLabel* l = go.GetComponent<RichTextLabel>(); l && l->enabled()) AddLabel(*l, time);
    for (int i = 0; i < node.childCount(); ++i) Walk(*node.GetChild(i), time);
}

void UiDrawList::Build(float time) {
    Clear();
    Canvas::ForceUpdateCanvases();
    order.clear();
    // Nested canvases are left out because Walk reaches them through their root; listing them too
    // would draw them twice.
    for (const Canvas* c : Canvas::enabledCanvases())
        if (c->isRootCanvas() && c->gameObject().activeInHierarchy()) order.push_back(c);
    // The sort must be stable: canvases with equal keys keep their enabling order, which puts the
    // later one on top.
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
        const bool aw = a->renderMode() == RenderMode::WorldSpace, bw = b->renderMode() == RenderMode::WorldSpace;
        if (aw != bw) return aw;
        return a->sortingOrder < b->sortingOrder;
    });
    for (const Canvas* c : order) Walk(c->transform(), time);
}

}  // namespace zemba
