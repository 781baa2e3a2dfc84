// Small helpers for scene builders that lay out UI in code: a rect under a parent with its anchors,
// size and position in one call.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace zemba {

class GameObject;
class Transform;
class Image;
class RichTextLabel;

struct RectLayout {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    static RectLayout Stretch() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}; }
};

class UiBuilder {
public:
    // A screen-space canvas object (Canvas + RectTransform) at the root or under `parent`.
    static GameObject* ScreenCanvas(const std::string& name, int sortingOrder, Transform* parent = nullptr);
    static GameObject* Rect(const std::string& name, Transform& parent, const RectLayout& layout);
    static Image* Panel(const std::string& name, Transform& parent, const RectLayout& layout, glm::vec4 color,
                        const std::string& sprite = "");
    static RichTextLabel* Label(const std::string& name, Transform& parent, const RectLayout& layout, const std::string& text,
                                float fontSize, glm::vec4 color = {1, 1, 1, 1});
};

}  // namespace zemba
