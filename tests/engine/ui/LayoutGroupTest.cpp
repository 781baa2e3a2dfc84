// Layout groups: children in a row or a column with padding and spacing, aligned in the group, and
// laid out again by the next layout pass when the spacing changes.
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba {
namespace {

using test::RectParams;

class LayoutGroupTest : public test::UiFixture {
protected:
    // A 400 x 100 group at the screen centre (screen 200..600 by 250..350) with three children; the
    // children start with assorted anchors and pivots, which the group must see through.
    template <class G>
    G* MakeGroup(glm::vec2 size = {400, 100}) {
        RectTransform* rt = MakeRect("Row", RectParams{.size = size});
        auto* g = rt->gameObject().template AddComponent<G>();
        children[0] = MakeRect("A", &rt->transform(), RectParams{.size = {50, 30}});
        children[1] = MakeRect("B", &rt->transform(), RectParams{{1, 1}, {1, 1}, {0, 0}, {7, 7}, {60, 40}});
        children[2] = MakeRect("C", &rt->transform(), RectParams{{0, 0}, {0, 0}, {1, 0}, {-3, 9}, {70, 20}});
        return g;
    }
    RectTransform* children[3] = {};
};

TEST_F(LayoutGroupTest, HorizontalGroupPlacesChildrenWithPaddingAndSpacing) {
    auto* row = MakeGroup<HorizontalLayoutGroup>();
    row->SetPadding({10, 0, 5, 0});
    row->SetSpacing(20);
    Canvas::ForceUpdateCanvases();
    // Left edges: 200 + 10, then + 50 + 20, then + 60 + 20; top edges 5 below the group's top (350).
    test::ExpectBounds(*children[0], {210, 315, 260, 345}, "A");
    test::ExpectBounds(*children[1], {280, 305, 340, 345}, "B");
    test::ExpectBounds(*children[2], {360, 325, 430, 345}, "C");
}

TEST_F(LayoutGroupTest, ChangingSpacingRelaysOnTheNextPass) {
    auto* row = MakeGroup<HorizontalLayoutGroup>();
    row->SetSpacing(20);
    world.Frame(0.02);  // the canvas's own pass
    test::ExpectBounds(*children[2], {350, 330, 420, 350}, "C before");
    row->SetSpacing(5);
    test::ExpectBounds(*children[2], {350, 330, 420, 350}, "C until the next pass");
    world.Frame(0.02);
    test::ExpectBounds(*children[1], {255, 310, 315, 350}, "B after");
    test::ExpectBounds(*children[2], {320, 330, 390, 350}, "C after");
}

TEST_F(LayoutGroupTest, VerticalGroupCentresItsColumn) {
    auto* column = MakeGroup<VerticalLayoutGroup>({400, 300});  // screen 200..600 by 150..450
    column->SetSpacing(10);
    column->SetChildAlignment(TextAnchor::MiddleCenter);
    Canvas::ForceUpdateCanvases();
    // Column height 30 + 40 + 20 + 2 * 10 = 110, centred: top at 300 + 55.
    test::ExpectBounds(*children[0], {375, 325, 425, 355}, "A");
    test::ExpectBounds(*children[1], {370, 275, 430, 315}, "B");
    test::ExpectBounds(*children[2], {365, 245, 435, 265}, "C");
}

TEST_F(LayoutGroupTest, InactiveChildrenTakeNoPlace) {
    auto* row = MakeGroup<HorizontalLayoutGroup>();
    row->SetChildAlignment(TextAnchor::LowerRight);
    children[1]->gameObject().SetActive(false);
    Canvas::ForceUpdateCanvases();
    // Right-aligned: C ends at the right edge, A just before it; both sit on the bottom edge.
    test::ExpectBounds(*children[2], {530, 250, 600, 270}, "C");
    test::ExpectBounds(*children[0], {480, 250, 530, 280}, "A");
}

}  // namespace
}  // namespace zemba
