// The few tweens the battle's screens play on their UI, each bound to what it moves (so it dies with
// it): a transform's local scale or world position, a graphic's colour or alpha. Game time unless
// the handle is switched to unscaled time.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace zemba::battle_tweens {

inline TweenHandle Scale(Transform& t, float to, float duration) {
    return World::Current().tweens().To<glm::vec3>(&t, [&t] { return t.localScale(); },
                                                   [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(to), duration);
}

inline TweenHandle Move(Transform& t, glm::vec3 to, float duration) {
    return World::Current().tweens().To<glm::vec3>(&t, [&t] { return t.position(); },
                                                   [&t](glm::vec3 p) { t.SetPosition(p); }, to, duration);
}

inline TweenHandle Color(Graphic& g, glm::vec4 to, float duration) {
    return World::Current().tweens().To<glm::vec4>(&g, [&g] { return g.color(); }, [&g](glm::vec4 c) { g.SetColor(c); },
                                                   to, duration);
}

inline TweenHandle Alpha(Graphic& g, float to, float duration) {
    return World::Current().tweens().To<float>(&g, [&g] { return g.alpha(); }, [&g](float a) { g.SetAlpha(a); }, to,
                                               duration);
}

// A graphic with what lies on it (a badge's label): through the canvas group on its object when it has
// one, else the graphic's own alpha.
inline float WholeAlpha(const Graphic& g) {
    if (const auto* group = g.GetComponent<CanvasGroup>()) return group->alpha();
    return g.alpha();
}

inline void SetWholeAlpha(Graphic& g, float a) {
    if (auto* group = g.GetComponent<CanvasGroup>()) group->SetAlpha(a);
    else g.SetAlpha(a);
}

inline TweenHandle FadeWhole(Graphic& g, float to, float duration) {
    return World::Current().tweens().To<float>(&g, [&g] { return WholeAlpha(g); }, [&g](float a) { SetWholeAlpha(g, a); }, to,
                                               duration);
}

}  // namespace zemba::battle_tweens
