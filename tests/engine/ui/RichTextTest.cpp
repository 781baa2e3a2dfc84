// Rich-text markup as the game's labels use it: colour tags by hex and by name, sizes, the currency
// sprite tag and line breaks become runs; anything else stays in the text as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/RichTextLabel.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba {
namespace {

// Markup goes through ParseRichText at a known base size, and the resulting items are compared one
// by one, in order, with a written-out list. Most parser cases also check the plain text, which
// must agree with the items. The label tests then cover what RichTextLabel adds on top: its own
// colour and font size, parsing again after a change, and switching markup off. Those need the
// fixture's canvas, while the parser tests need no world at all.
constexpr float BASE = 36.0f;
const glm::vec4 WHITE{1, 1, 1, 1};
// The channels of #abdcff divided by 255, to match the tag in the currency label.
const glm::vec4 PALE_BLUE{0xab / 255.0f, 0xdc / 255.0f, 0xff / 255.0f, 1.0f};

// One expected item: kind, text (or sprite index), colour if the item has its own, size.
struct Expected {
    RichTextKind kind;
    std::string text;
    // While this is false the colour below is not compared, so rows may leave it as an empty
    // placeholder to reach the size and sprite fields.
    bool hasColor = false;
    glm::vec4 color{1.0f};
    float size = BASE;
    // Expected for text and line breaks, and also for a sprite that is given by name instead of by
    // index.
    int sprite = -1;
};

void ExpectItems(const RichTextParse& parse, const std::vector<Expected>& expected, const std::string& what) {
    // A wrong count ends this helper before the loop could index past the shorter list. It returns
    // from the helper alone, so the caller's later checks still run.
    ASSERT_EQ(parse.items.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RichTextItem& got = parse.items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(got.kind, e.kind) << what << " item " << i;
        EXPECT_EQ(got.text, e.text) << what << " item " << i;
        EXPECT_EQ(got.hasColor, e.hasColor) << what << " item " << i;
        if (e.hasColor) {
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.color[k], e.color[k], 1e-6) << what << " item " << i;
        }
        EXPECT_FLOAT_EQ(got.size, e.size) << what << " item " << i;
        EXPECT_EQ(got.spriteIndex, e.sprite) << what << " item " << i;
    }
}

TEST(RichText, CurrencyLabelParsesIntoRunsSpriteAndBreak) {
    // The space between the closing colour tag and the sprite is a run of its own, because it no
    // longer carries the colour. The \n is a real newline character, which becomes a LineBreak
    // item with empty text.
    const RichTextParse p = ParseRichText("<color=#abdcff>12</color> <sprite index=0>\n<color=white>x</color>", BASE);
    ExpectItems(p,
                {{RichTextKind::Text, "12", true, PALE_BLUE},
                 {RichTextKind::Text, " "},
                 {RichTextKind::Sprite, "", false, {}, BASE, 0},
                 {RichTextKind::LineBreak, ""},
                 {RichTextKind::Text, "x", true, WHITE}},
                "currency label");
    // The sprite adds nothing to the plain text, while the line break adds its newline.
    EXPECT_EQ(p.plainText, "12 \nx");
}

TEST(RichText, ResultsTextOfTheBattleScreen) {
    // Two newlines in a row give two separate LineBreak items, so the blank line is kept.
    const RichTextParse p = ParseRichText("- Performance Bonus -\n\n<color=green>120</color> <sprite index=0>", BASE);
    ExpectItems(p,
                {{RichTextKind::Text, "- Performance Bonus -"},
                 {RichTextKind::LineBreak, ""},
                 {RichTextKind::LineBreak, ""},
                 {RichTextKind::Text, "120", true, {0, 1, 0, 1}},
                 {RichTextKind::Text, " "},
                 {RichTextKind::Sprite, "", false, {}, BASE, 0}},
                "results");
}

// A row gives its expectation twice, as items and as plain text. For a tag left literal, both hold
// the tag exactly as typed.
struct TagCase {
    const char* name;
    const char* markup;
    std::vector<Expected> items;
    const char* plain;
};

class RichTextTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(RichTextTags, ParseAsExpected) {
    const TagCase& c = GetParam();
    const RichTextParse p = ParseRichText(c.markup, BASE);
    ExpectItems(p, c.items, c.name);
    EXPECT_EQ(p.plainText, c.plain) << c.name;
}

// In the sizes row, at base 36, 50% gives 18 and +4 gives 40; each size tag is closed before the
// next opens, so the values do not build on one another. The alpha byte 80 in hexWithAlpha is 128
// of 255. Closing the inner tag in nestedColoursPop brings back red, and closing the outer one
// leaves d with no colour of its own. In emptyStyleChangeJoinsRuns a style that covers no text
// must not split the run.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextTags,
    ::testing::Values(
        TagCase{"shortHex", "<color=#f00>a", {{RichTextKind::Text, "a", true, {1, 0, 0, 1}}}, "a"},
        TagCase{"hexWithAlpha", "<color=#ff000080>a", {{RichTextKind::Text, "a", true, {1, 0, 0, 128 / 255.0f}}}, "a"},
        TagCase{"quotedName", "<color=\"Yellow\">a", {{RichTextKind::Text, "a", true, {1, 1, 0, 1}}}, "a"},
        TagCase{"nestedColoursPop",
                "<color=red>a<color=blue>b</color>c</color>d",
                {{RichTextKind::Text, "a", true, {1, 0, 0, 1}},
                 {RichTextKind::Text, "b", true, {0, 0, 1, 1}},
                 {RichTextKind::Text, "c", true, {1, 0, 0, 1}},
                 {RichTextKind::Text, "d"}},
                "abcd"},
        TagCase{"sizes",
                "<size=20>a</size><size=50%>b</size><size=+4>c</size>d",
                {{RichTextKind::Text, "a", false, {}, 20},
                 {RichTextKind::Text, "b", false, {}, 18},
                 {RichTextKind::Text, "c", false, {}, 40},
                 {RichTextKind::Text, "d"}},
                "abcd"},
        TagCase{"spriteForms",
                "<sprite=3><sprite name=\"coin\">",
                {{RichTextKind::Sprite, "", false, {}, BASE, 3}, {RichTextKind::Sprite, "", false, {}, BASE, -1}},
                ""},
        TagCase{"unknownTagStaysLiteral", "<foo>a</foo>", {{RichTextKind::Text, "<foo>a</foo>"}}, "<foo>a</foo>"},
        TagCase{"badColourStaysLiteral", "<color=#zzz>a", {{RichTextKind::Text, "<color=#zzz>a"}}, "<color=#zzz>a"},
        TagCase{"badSpriteStaysLiteral", "<sprite index=x>", {{RichTextKind::Text, "<sprite index=x>"}}, "<sprite index=x>"},
        TagCase{"unclosedBracket", "a < b", {{RichTextKind::Text, "a < b"}}, "a < b"},
        TagCase{"strayClosingTagIsDropped", "</color>a", {{RichTextKind::Text, "a"}}, "a"},
        TagCase{"emptyStyleChangeJoinsRuns", "a<b></b>b", {{RichTextKind::Text, "ab"}}, "ab"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Expected has no bold or wave field, so ExpectItems cannot see these flags and they are checked
// here by hand. Nested tags add up: b is both wavy and bold, and c is neither once both tags are
// closed.
TEST(RichText, BoldAndWaveMarkTheirRuns) {
    const RichTextParse p = ParseRichText("<wave>a<b>b</b></wave>c", BASE);
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_TRUE(p.items[0].wave && !p.items[0].bold);
    EXPECT_TRUE(p.items[1].wave && p.items[1].bold);
    EXPECT_TRUE(!p.items[2].wave && !p.items[2].bold);
}

class RichTextLabelTest : public test::UiFixture {};

TEST_F(RichTextLabelTest, TagColourAlphaIsMultipliedByTheLabelAlpha) {
    auto* label = GameObject::Create("Gain", &canvas->transform())->AddComponent<RichTextLabel>();
    label->SetText("<color=#ff000080>7</color> coins");
    label->SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    const auto& items = label->parsed().items;
    ASSERT_EQ(items.size(), 2u);
    // The tag replaces the label's red, green and blue, but its alpha is scaled by the label's:
    // 128 / 255 * 0.5 is about 0.251. The untagged run takes the label colour unchanged.
    const glm::vec4 tagged = label->ItemColor(items[0]);
    EXPECT_FLOAT_EQ(tagged.x, 1.0f);
    EXPECT_NEAR(tagged.w, 0.5f * 128 / 255.0f, 1e-6);
    EXPECT_EQ(label->ItemColor(items[1]), glm::vec4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(label->plainText(), "7 coins");
}

TEST_F(RichTextLabelTest, TextAndSizeChangesReparse) {
    auto* label = GameObject::Create("Counter", &canvas->transform())->AddComponent<RichTextLabel>("1/3");
    EXPECT_EQ(label->plainText(), "1/3");
    label->SetText("<size=+10>2</size>/3");
    ASSERT_EQ(label->parsed().items.size(), 2u);
    // No font size has been set on the label, so 46 also fixes its default at 36, with the +10
    // added.
    EXPECT_FLOAT_EQ(label->parsed().items[0].size, 46.0f);
    // The relative size follows the new font size, 20 + 10 = 30, and the untagged run becomes 20.
    // The items are read again through parsed() after each change.
    label->SetFontSize(20.0f);
    EXPECT_FLOAT_EQ(label->parsed().items[0].size, 30.0f);
    EXPECT_FLOAT_EQ(label->parsed().items[1].size, 20.0f);
}

TEST_F(RichTextLabelTest, PlainModeShowsTagsAsWrittenButStillBreaksLines) {
    auto* label = GameObject::Create("Raw", &canvas->transform())->AddComponent<RichTextLabel>("<b>a</b>\nb");
    // The text was given at creation, so turning markup off has to change how text already set is
    // split, not just later text.
    label->SetRichText(false);
    const auto& items = label->parsed().items;
    // Three items: the first line with its tags as characters, the break, and the second line.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "<b>a</b>");
    EXPECT_EQ(items[1].kind, RichTextKind::LineBreak);
    EXPECT_EQ(items[2].text, "b");
}

}  // namespace
}  // namespace zemba
