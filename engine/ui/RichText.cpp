/*
 * Turns text with inline tags into a flat list of styled items, plus the plain text without the
 * tags. Parser scans once from left to right: characters collect in run, and an accepted tag
 * flushes that run before it changes the style. Colours and sizes nest on stacks, bold and wave on
 * counters, and Refresh derives the current style from them. A tag that is unknown or malformed
 * stays in the text as typed, so handlers check everything before they touch any state. A last
 * pass joins neighbouring runs of equal style.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace zemba {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // The length test keeps a lone quote from counting as a pair. One pair is removed, and spaces
    // inside it stay.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<float> ParseFloat(std::string_view s) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole string, so "12x" is refused instead of being read as 12.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> ParseIndex(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Negative numbers are refused, which keeps -1 free to mean "no index" in Sprite.
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// A new field must also be added to RichTextItem, Stamp, Flush and StyleOf. StyleOf fills this
// struct by position, so the order of the fields counts, and Merge relies on the equality.
struct Style {
    bool hasColor = false;
    glm::vec4 color{1.0f};
    float alpha = 1.0f;
    float size = 0.0f;
    bool bold = false;
    bool wave = false;
    bool operator==(const Style&) const = default;
};

// Good for one Run: the result is moved out at the end, and the stacks are not reset.
class Parser {
public:
    Parser(float base) : baseSize(base) { style.size = base; }

    RichTextParse Run(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n') {
                Flush();
                RichTextItem br;
                br.kind = RichTextKind::LineBreak;
                Stamp(br);
                out.items.push_back(std::move(br));
                out.plainText += '\n';
                continue;
            }
            if (c == '<') {
                const std::size_t close = text.find('>', i + 1);
                // If the tag is refused, only the '<' becomes text and the scan goes on behind it.
                // In "a < b <b>x" the first '<' pairs with the only '>' and fails, yet the real
                // tag inside is still found.
                if (close != std::string_view::npos && Tag(text.substr(i + 1, close - i - 1))) {
                    i = close;
                    continue;
                }
            }
            // The first character fixes the style of the run. It holds for the whole run because
            // accepted style tags flush before they change anything.
            if (run.empty()) runStyle = style;
            run += c;
            out.plainText += c;
        }
        Flush();
        Merge();
        return std::move(out);
    }

private:
    void Stamp(RichTextItem& item) const {
        item.hasColor = style.hasColor;
        item.color = style.color;
        item.alpha = style.alpha;
        item.size = style.size;
        item.bold = style.bold;
        item.wave = style.wave;
    }

    void Flush() {
        // No item is made for an empty run, so tags that follow each other directly leave no empty
        // texts behind.
        if (run.empty()) return;
        RichTextItem item;
        item.kind = RichTextKind::Text;
        item.text = std::move(run);
        item.hasColor = runStyle.hasColor;
        item.color = runStyle.color;
        item.alpha = runStyle.alpha;
        item.size = runStyle.size;
        item.bold = runStyle.bold;
        item.wave = runStyle.wave;
        out.items.push_back(std::move(item));
        // A moved-from string has an unspecified value, so it is emptied explicitly before the
        // next run.
        run.clear();
    }

    // Tags that change nothing visible (<b></b>) leave neighbouring runs of one style; join them.
    void Merge() {
        std::vector<RichTextItem> merged;
        merged.reserve(out.items.size());
        for (auto& item : out.items) {
            // Sprites and line breaks are never joined, and they keep the texts on either side of
            // them apart.
            if (!merged.empty() && item.kind == RichTextKind::Text && merged.back().kind == RichTextKind::Text &&
                StyleOf(item) == StyleOf(merged.back())) {
                merged.back().text += item.text;
                continue;
            }
            merged.push_back(std::move(item));
        }
        out.items = std::move(merged);
    }

    static Style StyleOf(const RichTextItem& i) { return Style{i.hasColor, i.color, i.alpha, i.size, i.bold, i.wave}; }

    // Applies a tag (the text between '<' and '>'); false if it is not one we know.
    bool Tag(std::string_view raw) {
        std::string_view body = Trim(raw);
        if (body.empty()) return false;
        if (body.front() == '/') return Closing(Lower(Trim(body.substr(1))));

        // "color=red" splits into "color" and "=red", and "sprite index=3" into "sprite" and "
        // index=3". The separator stays in the rest, so the later checks can tell the two forms
        // apart.
        std::size_t split = body.find_first_of("= ");
        const std::string name = Lower(body.substr(0, split));
        std::string_view rest = split == std::string_view::npos ? std::string_view() : body.substr(split);

        if (name == "b" || name == "wave") {
            if (!Trim(rest).empty()) return false;
            Flush();
            (name == "b" ? boldDepth : waveDepth)++;
            Refresh();
            return true;
        }
        if (name == "sprite") return Sprite(rest);

        // The '=' must follow the name directly: "color =red" splits at the space and is refused.
        if (rest.empty() || rest.front() != '=') return false;
        const std::string_view value = Unquote(rest.substr(1));
        if (name == "color") {
            glm::vec4 c;
            if (!ParseRichTextColor(value, c)) return false;
            Flush();
            colors.push_back(c);
            Refresh();
            return true;
        }
        if (name == "alpha") {
            if (value.size() != 3 || value[0] != '#' || HexDigit(value[1]) < 0 || HexDigit(value[2]) < 0) return false;
            Flush();
            // "#80" gives 128 / 255, about 0.5. Alpha has no stack: it is written straight into
            // the style, Refresh leaves it alone, and it lasts until the next alpha tag.
            style.alpha = static_cast<float>(HexDigit(value[1]) * 16 + HexDigit(value[2])) / 255.0f;
            return true;
        }
        if (name == "size") {
            auto size = Size(value);
            if (!size) return false;
            Flush();
            sizes.push_back(*size);
            Refresh();
            return true;
        }
        return false;
    }

    bool Closing(const std::string& name) {
        std::size_t* depth = name == "b" ? &boldDepth : name == "wave" ? &waveDepth : nullptr;
        if (name != "color" && name != "size" && !depth) return false;
        // A closing tag with nothing open is still accepted and swallowed; the guards below keep
        // the stacks and counters from underflowing.
        Flush();
        if (name == "color" && !colors.empty()) colors.pop_back();
        if (name == "size" && !sizes.empty()) sizes.pop_back();
        if (depth && *depth > 0) --*depth;
        Refresh();
        return true;
    }

    // Relative sizes refer to the base size, not to the enclosing size tag. With a base of 40,
    // "150%" gives 60, "+8" gives 48, "-8" gives 32, and "24px" gives 24.
    std::optional<float> Size(std::string_view v) const {
        if (v.empty()) return std::nullopt;
        std::optional<float> result;
        if (v.back() == '%') {
            if (auto p = ParseFloat(v.substr(0, v.size() - 1))) result = baseSize * *p / 100.0f;
        } else if (v.front() == '+' || v.front() == '-') {
            // The sign is cut off and applied by hand, because std::from_chars does not accept a
            // leading plus.
            if (auto d = ParseFloat(v.substr(1))) result = baseSize + (v.front() == '+' ? *d : -*d);
        } else {
            if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
            result = ParseFloat(v);
        }
        // A decrease larger than the base ends at 0: base 40 with "-50" would otherwise be -10.
        if (result && *result < 0.0f) result = 0.0f;
        return result;
    }

    bool Sprite(std::string_view rest) {
        int index = -1;
        std::string spriteName;
        rest = Trim(rest);
        if (!rest.empty() && rest.front() == '=') {  // <sprite=N>
            auto i = ParseIndex(Unquote(rest.substr(1)));
            if (!i) return false;
            index = *i;
        } else {  // attributes: index=N, name="x"; others (tint=1 and the like) are ignored
            while (!rest.empty()) {
                const std::size_t eq = rest.find('=');
                // A word without '=' refuses the whole tag, even after valid attributes.
                if (eq == std::string_view::npos) return false;
                const std::string key = Lower(Trim(rest.substr(0, eq)));
                rest = Trim(rest.substr(eq + 1));
                std::size_t end;
                if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
                    // A quoted value runs to the matching quote and may contain spaces; end is
                    // then moved past that quote.
                    end = rest.find(rest.front(), 1);
                    if (end == std::string_view::npos) return false;
                    ++end;
                } else {
                    // An unquoted value ends at the next space. For the last attribute find
                    // returns npos, which the minimum turns into the remaining length.
                    end = std::min(rest.find(' '), rest.size());
                }
                const std::string_view value = Unquote(rest.substr(0, end));
                rest = Trim(rest.substr(end));
                if (key == "index") {
                    auto i = ParseIndex(value);
                    if (!i) return false;
                    index = *i;
                } else if (key == "name") {
                    if (value.empty()) return false;
                    spriteName = std::string(value);
                }
            }
            if (index < 0 && spriteName.empty()) return false;
        }
        // Reached only when the whole tag is valid, so a refused one does not split the run.
        // Flushing first puts the preceding text ahead of the sprite.
        Flush();
        RichTextItem item;
        item.kind = RichTextKind::Sprite;
        Stamp(item);
        item.spriteIndex = index;
        item.spriteName = std::move(spriteName);
        out.items.push_back(std::move(item));
        return true;
    }

    void Refresh() {
        style.hasColor = !colors.empty();
        // The innermost open colour wins; once the last one is closed the colour is white again
        // and hasColor is false.
        style.color = colors.empty() ? glm::vec4(1.0f) : colors.back();
        style.size = sizes.empty() ? baseSize : sizes.back();
        style.bold = boldDepth > 0;
        style.wave = waveDepth > 0;
    }

    float baseSize;
    Style style;
    Style runStyle;
    std::string run;
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    std::size_t boldDepth = 0;
    std::size_t waveDepth = 0;
    RichTextParse out;
};

struct NamedColor {
    const char* name;
    glm::vec4 color;
};
// Names must be in lower case, since the lookup compares them with the lowered input.
constexpr NamedColor NAMED[] = {
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"orange", {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
    {"purple", {160.0f / 255.0f, 32.0f / 255.0f, 240.0f / 255.0f, 1.0f}},
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
};

}  // namespace

bool ParseRichTextColor(std::string_view value, glm::vec4& out) {
    value = Trim(value);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        int d[8];
        // Fills at most eight digits. Each case below reads only as many as its length guarantees,
        // and longer input falls to the default.
        for (std::size_t i = 0; i < hex.size() && i < 8; ++i)
            if ((d[i] = HexDigit(hex[i])) < 0) return false;
        auto byte = [](int hi, int lo) { return static_cast<float>(hi * 16 + lo) / 255.0f; };
        switch (hex.size()) {
            // In the short forms each digit is doubled, so "#f80" reads as ff, 88, 00, that is 1,
            // 136 / 255 and 0.
            case 3: out = {byte(d[0], d[0]), byte(d[1], d[1]), byte(d[2], d[2]), 1.0f}; return true;
            case 4: out = {byte(d[0], d[0]), byte(d[1], d[1]), byte(d[2], d[2]), byte(d[3], d[3])}; return true;
            case 6: out = {byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), 1.0f}; return true;
            case 8: out = {byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), byte(d[6], d[7])}; return true;
            default: return false;
        }
    }
    const std::string lower = Lower(value);
    for (const auto& n : NAMED)
        if (lower == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

RichTextParse ParseRichText(std::string_view text, float baseSize) { return Parser(baseSize).Run(text); }

}  // namespace zemba
