#include "game/tutorial/TutorialHand.h"

#include <array>

#include <glm/ext/quaternion_trigonometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zemba {
namespace {

// The hand hangs below its fingertip; over the lower half of the screen (the bottom bar) it reaches
// down from above instead, so that all of it stays on screen.
float HangingAngle(const RectTransform* target) {
    std::array<glm::vec2, 4> corners{};
    if (!target) return 0.0f;
    Canvas::ForceUpdateCanvases();
    if (!target->GetScreenCorners(corners)) return 0.0f;
    const float centreY = (corners[0].y + corners[2].y) * 0.5f;
    return centreY < 0.5f * static_cast<float>(Screen::height()) ? 180.0f : 0.0f;
}

}  // namespace

void TutorialHand::Animate() {
    pulse.Kill();
    Transform& t = transform();
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetLocalRotation(glm::angleAxis(glm::radians(HangingAngle(pointsAt.Get())), glm::vec3(0.0f, 0.0f, 1.0f)));
    gameObject().SetActive(true);
    pulse = World::Current()
                .tweens()
                .To<glm::vec3>(&t, [&t] { return t.localScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); },
                               glm::vec3(PULSE_SCALE), PULSE_SECONDS)
                .SetEase(Ease::InOutCubic)
                .SetLoops(-1, LoopType::Yoyo);
}

void TutorialHand::Hide() {
    pulse.Kill();
    transform().SetLocalScale(glm::vec3(1.0f));
    gameObject().SetActive(false);
}

bool TutorialHand::IsShown() const { return gameObject().activeInHierarchy(); }

RectTransform* TutorialHand::target() const { return IsShown() ? pointsAt.Get() : nullptr; }

}  // namespace zemba
