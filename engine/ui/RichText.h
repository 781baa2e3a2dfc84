// The rich-text markup of labels, parsed into what a text renderer lays out: runs of text with one
// colour, size and style, inline sprites, and line breaks. Recognised tags:
//   <color=#rgb|#rgba|#rrggbb|#rrggbbaa|name> ... </color>   (names: black blue green orange purple red
//                                                              white yellow; quotes allowed)
//   <alpha=#aa>                 sets the alpha of what follows
//   <size=N> <size=N%> <size=+N> <size=-N> ... </size>       (N in pixels; % and +/- from the base size)
//   <b> ... </b>   <wave> ... </wave>                        (bold; the animated wave effect)
//   <sprite index=N> <sprite=N> <sprite name="x">            (an inline sprite from the label's sheet)
// and a newline character for a line break. A tag that is not one of these, or one with a value that
// does not parse, stays in the text as written. Closing tags pop to the value before the matching
// opening; a stray closing tag is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace zemba {

enum class RichTextKind { Text, Sprite, LineBreak };

struct RichTextItem {
    RichTextKind kind = RichTextKind::Text;
    std::string text;       // Text: the characters of the run, tags removed
    bool hasColor = false;  // false: the label's own colour
    glm::vec4 color{1.0f};  // when hasColor; its alpha is multiplied by the label's alpha when drawn
    float alpha = 1.0f;     // from <alpha>; multiplies the colour's alpha
    float size = 0.0f;      // pixels, resolved against the base size
    bool bold = false;
    bool wave = false;
    int spriteIndex = -1;    // Sprite: index in the label's sprite sheet, or -1 when given by name
    std::string spriteName;  // Sprite: name, when given by name
};

struct RichTextParse {
    std::vector<RichTextItem> items;
    std::string plainText;  // the characters only: tags removed, sprites left out, breaks as '\n'
};

RichTextParse ParseRichText(std::string_view text, float baseSize);

// "#abdcff", "#abc", "#abdcff80", "white"... into an RGBA colour; false if it is none of these.
bool ParseRichTextColor(std::string_view value, glm::vec4& out);

}  // namespace zemba
