// A 1080 x 1920 portrait screen with the touch surface behind everything, one button in the top-left
// corner, the UI dispatcher, the input manager and a scripted finger, for the touch input tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "game/input/InputManager.h"
#include "game/input/TouchSurface.h"

namespace zemba::test {

// Sets up a portrait scene in which touch input reaches either a full-screen surface or a button.
// The constructor registers the input system with the world, builds the canvas with the surface
// first and the button after it, then hooks the manager's three touch events to the vectors below.
// A test advances time with Frame and reads starts, continues and ends, which keep the touches in
// the order they were reported.
constexpr float SCREEN_W = 1080.0f;
constexpr float SCREEN_H = 1920.0f;

class TouchFixture : public ::testing::Test {
protected:
    TouchFixture() {
        Screen::SetSize(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H));
        world.AddSystem(&input);
        GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* surface = GameObject::Create("TouchSurface", &canvas->transform());
        auto* rt = surface->AddComponent<RectTransform>();
        // Anchors at opposite corners with a zero size delta make the surface fill the canvas
        // whatever its size.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        surface->AddComponent<Image>()->SetColor({0, 0, 0, 0});
        surface->AddComponent<TouchSurface>();
        GameObject* button = GameObject::Create("Button", &canvas->transform());
        auto* brt = button->AddComponent<RectTransform>();
        // Anchor and pivot both sit at the top-left corner, so position zero puts the button flush
        // in that corner, reaching 200 units right and 200 down.
        brt->SetAnchors({0, 1}, {0, 1});
        brt->SetPivot({0, 1});
        brt->SetSizeDelta({200, 200});
        brt->SetAnchoredPosition({0, 0});
        button->AddComponent<Image>();
        button->AddComponent<Button>();
        manager = GameObject::Create("InputManager")->AddComponent<InputManager>();
        manager->TouchStartEvent.Add([this](InputManager::TouchData d) { starts.push_back(d); });
        manager->TouchContinueEvent.Add([this](InputManager::TouchData d) { continues.push_back(d); });
        manager->TouchEndEvent.Add([this](InputManager::TouchData d) { ends.push_back(d); });
        // One frame has already passed when a test body begins, so tests count theirs from here.
        world.Frame(0.016);
    }
    void Frame() { world.Frame(1.0 / 60.0); }

    World world;
    InputSystem input;
    GameObject* canvas = nullptr;
    InputManager* manager = nullptr;
    std::vector<InputManager::TouchData> starts, continues, ends;
};

// Compares component by component with non-fatal checks, so one call can report x, y and z
// together, each with its index.
inline void ExpectVec(glm::vec3 actual, glm::vec3 expected, const char* what, float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

}  // namespace zemba::test
