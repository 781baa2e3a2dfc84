// Rich-text labels: a string with markup (see RichText.h), a base colour and size, an alignment inside
// the rect, and an optional four-corner colour gradient. The parsed runs are what tests and the text
// renderer read; they are parsed again only when the text or the base size changes, so a colour or
// alpha fade costs no parsing.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace zemba {

// Corner colours multiplied into every glyph by where it lies in the label's rect.
struct VertexGradient {
    glm::vec4 topLeft{1.0f};
    glm::vec4 topRight{1.0f};
    glm::vec4 bottomLeft{1.0f};
    glm::vec4 bottomRight{1.0f};
};

class RichTextLabel : public Clonable<RichTextLabel, Graphic> {
public:
    RichTextLabel() = default;
    explicit RichTextLabel(std::string initialText) : content(std::move(initialText)) {}

    const std::string& text() const { return content; }
    void SetText(std::string value);
    float fontSize() const { return size; }
    void SetFontSize(float value);
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText() const { return parseTags; }
    void SetRichText(bool value);  // false: tags are shown as written
    std::string spriteSheet;  // the sheet <sprite index=N> picks from (by name)
    bool enableVertexGradient = false;
    VertexGradient colorGradient;

    const RichTextParse& parsed() const;
    const std::string& plainText() const { return parsed().plainText; }
    // The colour an item is drawn with: its tag colour (or the label's), the item's <alpha>, the label's
    // alpha; canvas groups multiply in later (see Graphic::effectiveAlpha).
    glm::vec4 ItemColor(const RichTextItem& item) const;

private:
    std::string content;
    float size = 36.0f;
    bool parseTags = true;
    mutable RichTextParse cache;
    mutable bool cacheValid = false;
};

}  // namespace zemba
