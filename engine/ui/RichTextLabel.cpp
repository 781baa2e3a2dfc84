/*
 * Keeps a parsed form of the label's text that is rebuilt lazily. The setters mark it stale when a
 * value really changes, and parsed() rebuilds it on the next read, through ParseRichText or, with
 * tags off, by splitting at newlines. The label's own colour stays out of the cached items;
 * ItemColor joins it in at the time of the call.
 */
#include "engine/ui/RichTextLabel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zemba {

void RichTextLabel::SetText(std::string value) {
    if (value == content) return;
    content = std::move(value);
    cacheValid = false;
}

void RichTextLabel::SetFontSize(float value) {
    // The negated test also catches NaN, which fails every comparison; zero passes.
    if (!(value >= 0.0f)) {
        Debug::LogWarning("RichTextLabel '" + name() + "': font size " + std::to_string(value) + " refused.");
        return;
    }
    if (value == size) return;
    size = value;
    cacheValid = false;
}

void RichTextLabel::SetRichText(bool value) {
    if (value == parseTags) return;
    parseTags = value;
    cacheValid = false;
}

const RichTextParse& RichTextLabel::parsed() const {
    if (!cacheValid) {
        if (parseTags) {
            cache = ParseRichText(content, size);
        } else {
            // Plain: every character as written, still broken into lines.
            cache = RichTextParse{};
            cache.plainText = content;
            std::string_view rest = content;
            for (;;) {
                const std::size_t nl = rest.find('\n');
                // A newline at the very start has no run before it. On the last stretch nl is npos
                // and substr takes the remainder, so "a\n\nb" gives a, break, break, b.
                if (nl != 0) {
                    RichTextItem item;
                    item.text = std::string(rest.substr(0, nl));
                    item.size = size;
                    if (!item.text.empty()) cache.items.push_back(std::move(item));
                }
                if (nl == std::string_view::npos) break;
                RichTextItem br;
                br.kind = RichTextKind::LineBreak;
                br.size = size;
                cache.items.push_back(std::move(br));
                rest.remove_prefix(nl + 1);
            }
        }
        cacheValid = true;
    }
    return cache;
}

glm::vec4 RichTextLabel::ItemColor(const RichTextItem& item) const {
    const glm::vec4 base = color();
    glm::vec4 c = item.hasColor ? item.color : base;
    // A tag alpha of 0.5, a label alpha of 0.8 and an <alpha> of 0.5 give 0.2.
    c.w = (item.hasColor ? item.color.w * base.w : base.w) * item.alpha;
    return c;
}

}  // namespace zemba
