// A screen-space canvas on an 800 x 600 screen and helpers to hang rects on it, for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zemba::test {

// Each test gets a fresh World and one canvas, and hangs its rects on that canvas through
// MakeRect. ExpectBounds then compares a rect's corners, reduced to a box by ScreenBounds, with
// the expected pixels. The World is a member, so it already exists when the constructor body
// creates the canvas object.
constexpr float SCREEN_W = 800.0f;
constexpr float SCREEN_H = 600.0f;

// The screen-space bounds of a rect, as (min x, min y, max x, max y).
inline glm::vec4 ScreenBounds(const RectTransform& rt) {
    // Zero-filled, so if the corner call fails the test goes on with defined values.
    std::array<glm::vec2, 4> c{};
    EXPECT_TRUE(rt.GetScreenCorners(c));
    glm::vec2 lo = c[0], hi = c[0];
    // Taking the extremes of the four corners gives the enclosing box, for a rotated rect too.
    for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x, hi.y};
}

inline void ExpectBounds(const RectTransform& rt, glm::vec4 expected, const char* what) {
    const glm::vec4 b = ScreenBounds(rt);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], expected[i], 1e-3) << what << " bound " << i;
}

struct RectParams {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    // Passed on as the size delta, so on a stretched axis it is added to the anchor span instead
    // of being the final size.
    glm::vec2 size{100.0f, 100.0f};
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        Screen::SetSize(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H));
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }

    RectTransform* MakeRect(const char* name, Transform* parent, const RectParams& s) {
        // A null parent means the canvas itself.
        GameObject* go = GameObject::Create(name, parent ? parent : &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(s.anchorMin, s.anchorMax);
        rt->SetPivot(s.pivot);
        rt->SetSizeDelta(s.size);
        rt->SetAnchoredPosition(s.position);
        return rt;
    }
    RectTransform* MakeRect(const char* name, const RectParams& s) { return MakeRect(name, nullptr, s); }

    World world;
    Canvas* canvas = nullptr;
};

}  // namespace zemba::test
