#include "engine/ui/CanvasScaler.h"

#include <algorithm>

#include <glm/vec2.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace zemba {

float CanvasScaler::ScaleFor(glm::vec2 screen) const {
    const glm::vec2 r = referenceResolution;
    if (!(r.x > 0.0f) || !(r.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
    return std::min(screen.x / r.x, screen.y / r.y);
}

void CanvasScaler::Awake() { Apply(); }

// The screen changes size only with the window, so the canvas is re-fitted only then.
void CanvasScaler::Update() { Apply(); }

void CanvasScaler::Apply() {
    const glm::ivec2 screen(Screen::width(), Screen::height());
    if (screen == appliedFor) return;
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas) return;
    appliedFor = screen;
    canvas->SetScaleFactor(ScaleFor(glm::vec2(screen)));
}

}  // namespace zemba
