// Panel opacity and image fill as the faders and health bars drive them: group alphas multiply down
// the tree, and fill fractions are stored clamped.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba {
namespace {

// Each row sets up two nested groups and the alpha that should result. The fields are filled by
// position, so their order must match the rows of the suite below.
struct AlphaCase {
    const char* name;
    float outer;
    bool outerEnabled;
    float inner;
    bool innerIgnoresParents;
    float expected;  // for an image of alpha 0.8 under both groups
};

class CanvasGroupAlpha : public test::UiFixture, public ::testing::WithParamInterface<AlphaCase> {};

// The expected value is the image's own alpha times that of each group that counts: for bothHalf,
// 0.5 * 0.5 * 0.8 = 0.2. A disabled outer group drops out of the product, which leaves 1.0 * 0.8 =
// 0.8.
TEST_P(CanvasGroupAlpha, MultipliesDownTheTree) {
    const AlphaCase& c = GetParam();
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* outer = panel->AddComponent<CanvasGroup>();
    // Out-of-range alphas go in on purpose. 3.0 must act as 1, giving 0.8 and not 2.4, and -1.0
    // must act as 0.
    outer->SetAlpha(c.outer);
    outer->SetEnabled(c.outerEnabled);
    GameObject* row = GameObject::Create("Row", &panel->transform());
    auto* inner = row->AddComponent<CanvasGroup>();
    inner->SetAlpha(c.inner);
    // With this set the product stops at the inner group: 0.5 * 0.8 = 0.4, whatever the outer
    // alpha is.
    inner->ignoreParentGroups = c.innerIgnoresParents;
    auto* image = GameObject::Create("Icon", &row->transform())->AddComponent<Image>();
    image->SetColor({1, 1, 1, 0.8f});
    EXPECT_NEAR(image->effectiveAlpha(), c.expected, 1e-6) << c.name;
    EXPECT_NEAR(image->effectiveColor().w, c.expected, 1e-6) << c.name;
    EXPECT_FLOAT_EQ(image->alpha(), 0.8f) << c.name;  // the image's own colour is untouched
}

INSTANTIATE_TEST_SUITE_P(Groups, CanvasGroupAlpha,
                         ::testing::Values(AlphaCase{"bothHalf", 0.5f, true, 0.5f, false, 0.2f},
                                           AlphaCase{"innerIgnoresOuter", 0.5f, true, 0.5f, true, 0.4f},
                                           AlphaCase{"outerDisabled", 0.5f, false, 1.0f, false, 0.8f},
                                           AlphaCase{"outerHidden", 0.0f, true, 1.0f, false, 0.0f},
                                           AlphaCase{"clampedAboveOne", 3.0f, true, 1.0f, false, 0.8f},
                                           AlphaCase{"clampedBelowZero", -1.0f, true, 1.0f, false, 0.0f}),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct FillCase {
    float set;
    float stored;
};

class ImageFill : public test::UiFixture, public ::testing::WithParamInterface<FillCase> {};

// Values inside 0..1 come back unchanged, both ends included, while -0.5 is stored as 0 and 1.7 as
// 1. The fill method is read again afterwards because setting the amount must not alter it.
TEST_P(ImageFill, StoresTheFractionClamped) {
    auto* ring = GameObject::Create("Reload", &canvas->transform())->AddComponent<Image>();
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = static_cast<int>(Origin360::Top);
    ring->SetFillAmount(GetParam().set);
    EXPECT_FLOAT_EQ(ring->fillAmount(), GetParam().stored);
    EXPECT_EQ(ring->fillMethod, FillMethod::Radial360);
}

INSTANTIATE_TEST_SUITE_P(Fractions, ImageFill,
                         ::testing::Values(FillCase{0.3f, 0.3f}, FillCase{0.0f, 0.0f}, FillCase{1.0f, 1.0f},
                                           FillCase{-0.5f, 0.0f}, FillCase{1.7f, 1.0f}));

class ImageTest : public test::UiFixture {};

TEST_F(ImageTest, FillThatIsNotANumberKeepsTheLastFillWithAWarning) {
    Debug::SetEchoToStderr(false);
    // The count checked below must cover this test alone, so earlier log entries are dropped
    // first.
    Debug::Clear();
    auto* bar = GameObject::Create("Health", &canvas->transform())->AddComponent<Image>();
    bar->SetFillAmount(0.6f);
    // NaN compares false with every number, so plain range comparisons don't catch it. The earlier
    // 0.6 gives the test a value to recognise as kept.
    bar->SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);
    EXPECT_EQ(Debug::Count(LogType::Warning), 1u);
    // The echo switch is static and would outlast the test. EXPECT failures don't return early, so
    // this line still runs after one.
    Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace zemba
