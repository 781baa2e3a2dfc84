/*
 * Starts one endless tween per direct child and needs no update of its own: each step writes the
 * child's scale and passes the pulse to its renderer through a property block, so the arrows can
 * differ without separate materials. Children added after Awake are not animated.
 */
#include "game/menu/ArrowAnimator.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/tween/TweenEngine.h"
#include "game/rendering/ZembaShaderUtilities.h"

namespace zemba {

void ArrowAnimator::Awake() {
    TweenEngine& tweens = World::Current().tweens();
    const int count = transform().childCount();
    for (int i = 0; i < count; ++i) {
        Transform* child = transform().GetChild(i);
        // A child without a renderer still swells; only the glow is skipped.
        MeshRenderer* renderer = child->GetComponent<MeshRenderer>();
        // The tween owns the child's animated value and block, and targets the child's object, so the
        // child's destruction kills it before the pointers it holds could dangle.
        auto block = std::make_shared<MaterialPropertyBlock>();
        block->SetColor(Shader::PropertyName(ZembaShaderUtilities::ZembaToonKeywords::pulseColor()), glm::vec4(1.0f));
        auto x = std::make_shared<float>(0.0f);
        tweens.To<float>(&child->gameObject(), [x] { return *x; },
                         [x, block, child, renderer](float v) {
                             *x = v;
                             // The scale uses the clamped value and so stays between MIN_SCALE and
                             // 1, while the pulse takes v as it is. At v = 0.5 the scale is 0.6 +
                             // 0.4 * 0.5 = 0.8.
                             const float t = std::clamp(v, 0.0f, 1.0f);
                             child->SetLocalScale(glm::vec3(MIN_SCALE + (1.0f - MIN_SCALE) * t));
                             block->SetFloat(Shader::PropertyName(ZembaShaderUtilities::ZembaToonKeywords::pulse()), v);
                             if (renderer) renderer->SetPropertyBlock(*block);
                         },
                         1.0f, STEP_SECONDS)
            .SetDelay(static_cast<float>(i) * STAGGER_SECONDS)
            .SetEase(Ease::InOutCubic)
            .SetLoops(-1, LoopType::Yoyo);
    }
}

}  // namespace zemba
