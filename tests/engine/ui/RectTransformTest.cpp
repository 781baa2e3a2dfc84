// Rect layout: anchors, pivot and size of nested rects land where the screen expects them; the
// Transform and the anchored position stay one truth; re-parenting keeps what the caller asked for.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba {
namespace {

using test::ExpectBounds;
using test::RectParams;

// Each rect is built with the fixture's MakeRect on an 800 x 600 canvas and judged by its screen
// bounds, in pixels with y growing upward from the bottom-left corner. Cases that differ in
// numbers alone run from tables through parameterised suites; those that need a sequence of calls
// are written out as separate tests. The fixture sets the screen size again for each test, so a
// test may resize the screen without upsetting the next one.
class RectTransformTest : public test::UiFixture {};

// The rows fill params by position, so they depend on the field order of RectParams: anchor min,
// anchor max, pivot, position, size.
struct LayoutCase {
    const char* name;
    bool inPanel;  // under a 400 x 300 panel at the screen centre, else on the canvas itself
    RectParams params;
    glm::vec4 bounds;  // expected screen bounds: min x, min y, max x, max y
};

class RectLayout : public test::UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, LandsAtTheExpectedScreenRect) {
    const LayoutCase& c = GetParam();
    // The panel is made for canvas cases too, where it has no part in the result. Centred on the
    // screen, it spans x 200 to 600 and y 150 to 450, which the nested rows build on.
    RectTransform* panel = MakeRect("Panel", RectParams{.size = {400, 300}});
    RectTransform* rt = MakeRect(c.name, c.inPanel ? &panel->transform() : nullptr, c.params);
    ExpectBounds(*rt, c.bounds, c.name);
}

// A rect's size is the span between its anchors plus the size given, and its pivot sits at the
// anchor plus the position. For topRightCorner the anchor is (800, 600), so the pivot lands at
// (790, 590) and the 100 x 50 box runs left and down to (690, 540). For stretchWithInsets the
// width is 800 - 20 = 780, centred, giving 10 to 790. For nestedTopEdgePivotTop the panel's top
// edge is at 450, so the rect's top is 440, its bottom 400, and its width 400 - 20 = 380.
INSTANTIATE_TEST_SUITE_P(
    AnchorsAndPivots, RectLayout,
    ::testing::Values(
        LayoutCase{"centre", false, {.size = {100, 50}}, {350, 275, 450, 325}},
        LayoutCase{"topRightCorner", false, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}}, {690, 540, 790, 590}},
        LayoutCase{"stretchWithInsets", false, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20, 790, 580}},
        LayoutCase{"bottomBar", false, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}}, {0, 0, 800, 80}},
        LayoutCase{"stretchFromCorner", false, {{0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}}, {5, 5, 795, 595}},
        LayoutCase{"nestedBottomLeft", true, {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}}, {205, 155, 255, 205}},
        LayoutCase{"nestedRightHalf", true, {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {400, 150, 600, 450}},
        LayoutCase{"nestedTopEdgePivotTop", true, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 40}}, {210, 400, 590, 440}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RectTransformTest, ScaleFactorMakesCanvasUnitsLargerPixels) {
    canvas->SetScaleFactor(2.0f);
    // At factor 2 the canvas is 400 x 300 units, so 50 x 25 units cover 100 x 50 pixels, reaching
    // from (700, 550) to the top-right corner.
    RectTransform* corner = MakeRect("Corner", RectParams{{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 25}});
    ExpectBounds(*corner, {700, 550, 800, 600}, "corner");
    RectTransform* full = MakeRect("Full", RectParams{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    EXPECT_FLOAT_EQ(full->width(), 400.0f);  // canvas units
    ExpectBounds(*full, {0, 0, 800, 600}, "full");
}

struct SizeCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax;
    RectAxis axis;
    float size;
    // The asked size minus the anchor span on the chosen axis; the other axis keeps the zero it
    // started with.
    glm::vec2 expectedDelta;
};

class SetSizeWithCurrentAnchors : public test::UiFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SetSizeWithCurrentAnchors, SetsTheRectSizeAndKeepsTheAnchors) {
    const SizeCase& c = GetParam();
    RectTransform* panel = MakeRect("Panel", RectParams{.size = {400, 300}});
    RectTransform* rt = MakeRect(c.name, &panel->transform(), RectParams{c.anchorMin, c.anchorMax, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    rt->SetSizeWithCurrentAnchors(c.axis, c.size);
    // Any axis other than Vertical is read as a width, so a new axis value would need its own
    // branch here.
    EXPECT_FLOAT_EQ(c.axis == RectAxis::Vertical ? rt->height() : rt->width(), c.size) << c.name;
    EXPECT_EQ(rt->sizeDelta(), c.expectedDelta) << c.name;
    EXPECT_EQ(rt->anchorMin(), c.anchorMin) << c.name;
    EXPECT_EQ(rt->anchorMax(), c.anchorMax) << c.name;
}

// The parent panel is 400 x 300. Point anchors span nothing, so the delta equals the size. With
// stretchedHeight the anchors span 300, and 120 - 300 = -180. With partlyStretchedWidth they span
// half of 400, and 50 - 200 = -150.
INSTANTIATE_TEST_SUITE_P(Axes, SetSizeWithCurrentAnchors,
                         ::testing::Values(SizeCase{"pointHeight", {0.5f, 0.5f}, {0.5f, 0.5f}, RectAxis::Vertical, 120, {0, 120}},
                                           SizeCase{"stretchedHeight", {0, 0}, {0, 1}, RectAxis::Vertical, 120, {0, -180}},
                                           SizeCase{"partlyStretchedWidth", {0.25f, 0}, {0.75f, 0}, RectAxis::Horizontal, 50, {-150, 0}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RectTransformTest, WorldPositionUnderAScreenCanvasIsInScreenPixels) {
    RectTransform* rt = MakeRect("Icon", RectParams{.anchorMin = {0, 0}, .anchorMax = {0, 0}, .size = {20, 20}});
    rt->transform().SetPosition({100.0f, 50.0f, 0.0f});  // "place it at the screen point"
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(100, 50));  // the anchor is the bottom-left corner
    EXPECT_EQ(rt->screenPosition(), glm::vec3(100, 50, 0));
    ExpectBounds(*rt, {90, 40, 110, 60}, "icon");
    // Now the other direction: the anchored position is written and the Transform has to show it
    // without a layout pass in between.
    rt->SetAnchoredPosition({300, 200});
    EXPECT_EQ(rt->transform().position(), glm::vec3(300, 200, 0));
}

TEST_F(RectTransformTest, AnchoredElementsFollowAScreenResize) {
    RectTransform* rt = MakeRect("Corner", RectParams{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    // Resizing the screen moves nothing by itself; the old bounds hold until a layout pass runs.
    // Then the corner is at (1000, 500), the inset of 10 puts the pivot at (990, 490), and the box
    // starts at (890, 440).
    Screen::SetSize(1000, 500);
    ExpectBounds(*rt, {690, 540, 790, 590}, "before the layout pass");
    Canvas::ForceUpdateCanvases();
    ExpectBounds(*rt, {890, 440, 990, 490}, "after");
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(-10, -10));
    Screen::SetSize(640, 480);
    world.Frame(0.02);  // the canvas runs the pass itself once a frame
    ExpectBounds(*rt, {530, 420, 630, 470}, "next frame");
}

TEST_F(RectTransformTest, ChangingAnchorsKeepsTheAnchoredPosition) {
    RectTransform* rt = MakeRect("Box", RectParams{.position = {-10, -10}, .size = {100, 50}});
    // The offset (-10, -10) is now measured from (800, 600) instead of the centre, so the pivot
    // moves from (390, 290) to (790, 590). The box may reach past the screen edge at 800, as the
    // bounds are not clipped.
    rt->SetAnchors({1, 1}, {1, 1});
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(-10, -10));
    ExpectBounds(*rt, {740, 565, 840, 615}, "moved with its anchor");
    RectTransform* child = MakeRect("Child", &rt->transform(), RectParams{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    rt->SetSizeDelta({200, 50});  // a parent resize re-lays the children at once
    ExpectBounds(*child, {690, 565, 890, 615}, "stretched child");
}

TEST_F(RectTransformTest, RotationAboutTheScreenNormalTurnsTheHitArea) {
    RectTransform* rt = MakeRect("Arrow", RectParams{.size = {100, 50}});
    // Unrotated, the rect covers x 350 to 450 and y 275 to 325, so the first point is inside and
    // the second is above it. A quarter turn swaps the extents to x 375 to 425 and y 250 to 350,
    // which reverses both answers below.
    EXPECT_TRUE(rt->ContainsScreenPoint({440, 300}));
    EXPECT_FALSE(rt->ContainsScreenPoint({400, 340}));
    rt->SetLocalAngle(90.0f);
    EXPECT_NEAR(rt->localAngle(), 90.0f, 1e-4);
    std::array<glm::vec3, 4> corners;
    rt->GetWorldCorners(corners);
    // Counter-clockwise: the bottom-left corner (-50, -25) turns to (25, -50) around the centre.
    EXPECT_NEAR(corners[0].x, 425.0f, 1e-3);
    EXPECT_NEAR(corners[0].y, 250.0f, 1e-3);
    EXPECT_FALSE(rt->ContainsScreenPoint({440, 300}));
    EXPECT_TRUE(rt->ContainsScreenPoint({400, 340}));
    rt->transform().SetLocalScale({2, 2, 1});
    // Doubling the scale stretches the turned rect to y 200 to 400, so a point at 390 that was
    // outside before is now hit.
    EXPECT_TRUE(rt->ContainsScreenPoint({400, 390}));
}

TEST_F(RectTransformTest, ReparentingKeepsTheScreenPositionOrTheAnchoredPosition) {
    RectTransform* left = MakeRect("Left", RectParams{.position = {-200, 0}, .size = {200, 200}});
    RectTransform* right = MakeRect("Right", RectParams{.position = {200, 0}, .size = {200, 200}});
    // Left is centred at (200, 300), so the offset (10, 20) puts the label at (210, 320).
    RectTransform* label = MakeRect("Label", &left->transform(), RectParams{.position = {10, 20}, .size = {40, 40}});
    EXPECT_EQ(label->screenPosition(), glm::vec3(210, 320, 0));

    // With true the screen position stays and the offset is worked out again: Right is centred at
    // x 600, and 210 - 600 = -390.
    label->SetParent(&right->transform(), true);
    EXPECT_EQ(label->screenPosition(), glm::vec3(210, 320, 0));
    EXPECT_EQ(label->anchoredPosition(), glm::vec2(-390, 20));

    // With false the offset stays and the label moves on screen: 200 - 390 = -190.
    label->SetParent(&left->transform(), false);
    EXPECT_EQ(label->anchoredPosition(), glm::vec2(-390, 20));
    EXPECT_EQ(label->screenPosition(), glm::vec3(-190, 320, 0));

    // Re-parented on the Transform directly: the pose is kept and read against the new parent.
    label->transform().SetParent(&right->transform(), true);
    // Measured from Right's centre once more: -190 - 600 = -790.
    EXPECT_EQ(label->anchoredPosition(), glm::vec2(-790, 20));
    EXPECT_EQ(label->screenPosition(), glm::vec3(-190, 320, 0));
}

TEST_F(RectTransformTest, WorldSpaceCanvasProjectsThroughItsCamera) {
    GameObject* camGo = GameObject::Create("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    // The test hands the canvas no camera; marking this one as the main camera is what it relies
    // on for the projection.
    cam->isMainCamera = true;
    GameObject* barGo = GameObject::Create("HealthBar");
    barGo->transform().SetPosition({0.0f, 0.0f, 10.0f});
    barGo->transform().SetLocalScale(glm::vec3(0.01f));
    auto* rt = barGo->AddComponent<RectTransform>();
    barGo->AddComponent<Canvas>(RenderMode::WorldSpace);
    rt->SetSizeDelta({200, 100});  // 2 x 1 world units
    Canvas::ForceUpdateCanvases();   // a world-space root keeps its own pose

    const glm::vec3 centre = rt->screenPosition();
    EXPECT_NEAR(centre.x, 400.0f, 1e-3);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3);
    // The z of a screen position is the depth in front of the camera in world units, not a pixel
    // value.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4);
    // Half a world unit wide at depth 10 with a 60 degree view: 1 / (10 tan 30 * 4/3) of half the screen.
    const float halfWidthPx = 400.0f * 1.0f / (10.0f * std::tan(glm::radians(30.0f)) * (800.0f / 600.0f));
    // The bar reaches one world unit to either side of its centre, which comes to about 51.96
    // pixels at this depth, so the bounds run from about 348.04 to 451.96.
    const glm::vec4 b = test::ScreenBounds(*rt);
    EXPECT_NEAR(b.x, 400.0f - halfWidthPx, 1e-2);
    EXPECT_NEAR(b.z, 400.0f + halfWidthPx, 1e-2);
    EXPECT_TRUE(rt->ContainsScreenPoint({400, 300}));
    EXPECT_FALSE(rt->ContainsScreenPoint({10, 10}));
}

}  // namespace
}  // namespace zemba
