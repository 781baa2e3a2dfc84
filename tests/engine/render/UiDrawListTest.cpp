// The UI as triangles: fills cover the fraction they show, groups fade what they hold, labels lay out
// their characters and inline sprites, and canvases and siblings draw back to front.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba::test {
namespace {

// Builds small UI scenes through the fixture's MakeRect, turns them into triangles and checks the
// vertices, indices, batches and counts that come out. The fill tests pass one image straight to
// AddImage and measure it with lastArea, while the rest call Build, which walks the whole scene
// and so also covers visibility, group alpha and draw order. Positions are in screen units with
// the centre at (400, 300) and y growing upwards.
class UiDrawListTest : public UiFixture {
protected:
    // The three {0.5, 0.5} pairs and the zero offset centre the image in its parent, so a 200 by
    // 200 one spans 300 to 500 in x and 200 to 400 in y.
    Image* MakeImage(const char* name, glm::vec4 color, glm::vec2 size = {200, 100}, Transform* parent = nullptr) {
        RectTransform* rt = MakeRect(name, parent, RectParams{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size});
        Image* img = rt->gameObject().AddComponent<Image>();
        img->SetColor(color);
        return img;
    }
    UiDrawList list;
};

TEST_F(UiDrawListTest, AFilledImageCoversTheFractionItShows) {
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float fill;
    };
    // The origin is a plain int because its meaning depends on the method: each fill method reads
    // it through its own enum.
    const Case cases[] = {
        {FillMethod::Radial360, static_cast<int>(Origin360::Top), true, 0.3f},
        {FillMethod::Radial360, static_cast<int>(Origin360::Bottom), false, 0.3f},
        {FillMethod::Radial360, static_cast<int>(Origin360::Left), true, 0.875f},
        {FillMethod::Radial360, static_cast<int>(Origin360::Right), true, 0.5f},
        {FillMethod::Horizontal, static_cast<int>(OriginHorizontal::Right), true, 0.25f},
        {FillMethod::Vertical, static_cast<int>(OriginVertical::Bottom), true, 0.6f},
    };
    Image* img = MakeImage("Fill", {1, 1, 1, 1}, {200, 200});
    img->type = ImageType::Filled;
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.fill);
        // One list serves every case, so it is emptied first and each case starts without the
        // previous geometry.
        list.Clear();
        list.AddImage(*img);
        // A square's sweep does not cover area in proportion to angle; these cases are symmetric
        // enough (whole octants, or a straight cut) that it does.
        const bool exact = c.method != FillMethod::Radial360 || c.fill == 0.5f || c.fill == 0.875f;
        // The sweep is cut by a square, not a circle. Half is four octants of 5000 each, exactly
        // 20000, and 0.875 is seven, 35000. A sweep of 0.3 ends 18 degrees into its second
        // quadrant and covers about 11625 instead of 12000, hence the 6% slack.
        if (exact) EXPECT_NEAR(list.lastArea(), 200.0f * 200.0f * c.fill, 1.0f) << c.fill;
        else EXPECT_NEAR(list.lastArea(), 200.0f * 200.0f * c.fill, 200.0f * 200.0f * 0.06f) << c.fill;
    }
}

TEST_F(UiDrawListTest, ARadialFillSweepsFromItsOriginInItsDirection) {
    Image* img = MakeImage("Fill", {1, 1, 1, 1}, {200, 200});
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = static_cast<int>(Origin360::Top);
    img->fillClockwise = true;
    img->SetFillAmount(0.25f);
    list.AddImage(*img);
    // From 12 o'clock clockwise a quarter: the top-right quadrant of the screen centre (400, 300).
    for (const UiVertex& v : list.vertices()) {
        EXPECT_GE(v.position.x, 400.0f - 1e-3f);
        EXPECT_GE(v.position.y, 300.0f - 1e-3f);
    }
    // The loop above would also pass with no vertices at all; the area shows that the whole 100 by
    // 100 quadrant is filled.
    EXPECT_NEAR(list.lastArea(), 100.0f * 100.0f, 1.0f);
}

TEST_F(UiDrawListTest, ACanvasGroupMultipliesItsAlphaIntoEverythingBelowIt) {
    RectTransform* panel = MakeRect("Panel", RectParams{});
    panel->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // The child has no group of its own, so its alpha of 0.8 can only become 0.4 through the
    // panel's 0.5.
    MakeImage("Child", {1, 0, 0, 0.8f}, {50, 50}, &panel->transform());
    list.Build(0.0f);
    ASSERT_EQ(list.imageCount(), 1);
    for (const UiVertex& v : list.vertices()) EXPECT_FLOAT_EQ(v.color.a, 0.4f);
}

TEST_F(UiDrawListTest, HiddenAndInvisibleElementsAreNotDrawn) {
    // Three separate reasons not to draw: zero alpha, an inactive object and a disabled component.
    MakeImage("Clear", {1, 1, 1, 0});
    Image* off = MakeImage("Off", {1, 1, 1, 1});
    off->gameObject().SetActive(false);
    Image* disabled = MakeImage("Disabled", {1, 1, 1, 1});
    disabled->SetEnabled(false);
    list.Build(0.0f);
    EXPECT_EQ(list.imageCount(), 0);
    EXPECT_TRUE(list.indices().empty());
}

TEST_F(UiDrawListTest, CanvasesDrawBySortingOrderAndSiblingsInOrder) {
    MakeImage("Back", {1, 0, 0, 1});
    MakeImage("Front", {0, 1, 0, 1});
    GameObject* over = GameObject::Create("Over");
    over->AddComponent<Canvas>()->sortingOrder = 5;
    MakeImage("Top", {0, 0, 1, 1}, {10, 10}, &over->transform());
    // The fixture's canvas gets 1 against 5 for the other, so both of its images must come before
    // Top.
    canvas->sortingOrder = 1;
    list.Build(0.0f);
    ASSERT_EQ(list.imageCount(), 3);
    const auto& v = list.vertices();
    EXPECT_EQ(v.front().color, glm::vec4(1, 0, 0, 1));
    // Index 6 lies in the second image: with four vertices to a quad, Back holds 0 to 3, Front 4
    // to 7 and Top 8 to 11.
    EXPECT_EQ(v[6].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(v.back().color, glm::vec4(0, 0, 1, 1));
}

TEST_F(UiDrawListTest, ALabelLaysOutItsCharactersAndItsInlineSprite) {
    if (!Font::Default() || !SpriteAtlas::Default()) GTEST_SKIP() << "no UI font or sprite atlas on this machine";
    RectTransform* rt = MakeRect("Label", RectParams{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 80}});
    auto* label = rt->gameObject().AddComponent<RichTextLabel>("<color=#ffcc00>120</color> <sprite index=0>");
    label->SetFontSize(40);
    label->alignment = TextAnchor::MiddleCenter;
    list.Build(0.0f);
    // Only the three digits count as glyphs; the space adds none and the sprite is counted apart.
    EXPECT_EQ(list.glyphCount(), 3);
    EXPECT_EQ(list.spriteTagCount(), 1);
    // Digits in the tag colour; the sprite in the atlas's own colours.
    EXPECT_EQ(list.vertices().front().color, glm::vec4(1.0f, 0.8f, 0.0f, 1.0f));
    // The sprite comes last in the text, so its texture must be that of the last batch.
    EXPECT_EQ(list.batches().back().texture, SpriteAtlas::Default()->texture());
    // Centred: the run sits around the rect's centre (400, 300).
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : list.vertices()) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    EXPECT_NEAR((lo + hi) * 0.5f, 400.0f, 6.0f);
}

TEST_F(UiDrawListTest, LongTextWrapsAtWordsInsideItsRect) {
    if (!Font::Default()) GTEST_SKIP() << "no UI font on this machine";
    RectTransform* rt = MakeRect("Label", RectParams{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 300}});
    auto* label = rt->gameObject().AddComponent<RichTextLabel>("one two three four");
    label->SetFontSize(30);
    list.Build(0.0f);
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : list.vertices()) {
        // Height is tracked here, not width, because wrapping shows up as a taller run of text.
        lo = std::min(lo, v.position.y);
        hi = std::max(hi, v.position.y);
        EXPECT_LE(v.position.x, 400.0f + 60.0f + 1.0f) << "no character runs past the right edge";
    }
    EXPECT_GT(hi - lo, 30.0f * 2.5f) << "at least three lines";
}

}  // namespace
}  // namespace zemba::test
