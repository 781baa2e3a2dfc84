// The UI as triangles: every enabled canvas, walked in draw order, turned into screen-pixel vertices
// with texture coordinates and colours, batched by texture. World-space canvases come first (under),
// then screen-space ones by sortingOrder (equal orders: the one enabled later on top); inside a canvas
// a parent draws before its children and siblings in order, as the hit test sees them from the front.
// Images honour their fill (horizontal, vertical, radial sweep), labels are laid out here with the UI
// font (word wrap, nine-way alignment, colour and size runs, inline sprites, the wave effect). Nothing
// here touches a GPU: the GL back end uploads the arrays; tests read them.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace zemba {

class Canvas;
class Font;
class Image;
class RichTextLabel;
class SpriteAtlas;
class Texture;

struct UiVertex {
    glm::vec2 position;  // screen pixels, origin bottom-left
    glm::vec2 uv;
    glm::vec4 color;     // straight alpha
};

struct UiBatch {
    const Texture* texture;  // null = plain colour (the white texture)
    std::uint32_t firstIndex;
    std::uint32_t indexCount;
};

class UiDrawList {
public:
    UiDrawList();
    // Rebuilds from the canvases as they stand (runs the layout pass first). `time` drives <wave>.
    void Build(float time);
    void Clear();

    void AddImage(const Image& image);
    void AddLabel(const RichTextLabel& label, float time);

    const std::vector<UiVertex>& vertices() const { return verts; }
    const std::vector<std::uint32_t>& indices() const { return idx; }
    const std::vector<UiBatch>& batches() const { return batchList; }
    int imageCount() const { return images; }
    int glyphCount() const { return glyphs; }
    int spriteTagCount() const { return inlineSprites; }

    // Area in square pixels covered by the triangles of the last image or label added (tests read a
    // fill's coverage from it).
    float lastArea() const { return area; }

private:
    void Quad(const glm::vec2 p[4], glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, const Texture* texture);
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc, glm::vec4 color,
                  const Texture* texture);
    void UseTexture(const Texture* texture);
    void Walk(const class Transform& node, float time);

    std::vector<UiVertex> verts;
    std::vector<std::uint32_t> idx;
    std::vector<UiBatch> batchList;
    int images = 0;
    int glyphs = 0;
    int inlineSprites = 0;
    float area = 0.0f;
    struct LayoutElement {
        float width;
        float size;
        std::uint32_t codepoint;  // 0 for an inline sprite
        const void* sprite;       // SpriteRect of an inline sprite
        glm::vec4 color;
        bool wave;
        bool space;
    };
    struct LayoutLine {
        int begin;
        int end;
        float width;
        float size;
    };
    // Scratch, kept between builds so a steady UI allocates nothing.
    std::vector<const Canvas*> order;
    std::vector<LayoutElement> elements;
    std::vector<LayoutLine> lines;
};

}  // namespace zemba
