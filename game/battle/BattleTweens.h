// The few tweens the battle's screens play on their UI, each bound to what it moves (so it dies with
// it): a transform's local scale or world position, a graphic's colour or alpha. Game time unless
// the handle is switched to unscaled time.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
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

}  // namespace zemba::battle_tweens
