/*
 * Plays one floating label from its leaving the pool to its return. ShowDamage and ShowAsDestroyed
 * set the text, Pin places the label at the projected hit point or gives it straight back, and
 * Animate then starts tweens that do the rest without an update method. The end of the fade is
 * what returns the label, HOLD + FADE_DURATION = 1.3 s after it was shown.
 */
#include "game/battle/DamageCounterPoolable.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/tween/TweenEngine.h"
#include "game/battle/HudCamera.h"

namespace zemba {
namespace {

RandomStream& LabelRandom() {
    // One stream serves all labels; its fixed seed makes the sequence of draws the same in each
    // run.
    static RandomStream stream(0x5eed0d15);
    return stream;
}

}  // namespace

int DamageCounterPoolable::ShownNumber(float scaler, float damage) {
    const float scaled = scaler * damage;  // in float, as authored: 10 x 0.35 is 3.5, which rounds to 4
    const float rounded = std::nearbyint(scaled);
    // As a float this becomes 1,000,000,000, which still fits an int, so the cast below stays in
    // range.
    constexpr float LIMIT = 999999999.0f;  // what an int holds, and more than a label shows
    const int n = std::isfinite(rounded) ? static_cast<int>(std::fmax(-LIMIT, std::fmin(LIMIT, rounded))) : 0;
    // With the scaler at 10, damage of 0.02 gives 0.2, rounds to 0 and shows 1. A product that is
    // infinite or not a number also ends up here as 0 and shows 1.
    return n == 0 ? 1 : n;
}

VertexGradient DamageCounterPoolable::Gradient(ColorPreset preset) {
    const bool red = preset == ColorPreset::Red;
    const glm::vec4 top = red ? glm::vec4(1.0f, 0.0f, 0.0f, 1.0f) : glm::vec4(1.0f);
    const glm::vec4 bottom = red ? glm::vec4(0.4f, 0.0f, 0.075f, 1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    return {top, top, bottom, bottom};
}

void DamageCounterPoolable::Awake() {
    PoolLeaveEvent.Add(this, &DamageCounterPoolable::OnLeave);
    PoolReturnEvent.Add(this, &DamageCounterPoolable::OnReturned);
}

void DamageCounterPoolable::OnLeave(StandardPoolable*) {
    if (tilted) return;
    tilted = true;
    RectTransform::Require(gameObject()).SetLocalAngle(LabelRandom().Range(-MAX_TILT, MAX_TILT));
}

void DamageCounterPoolable::OnReturned(StandardPoolable*) {
    TweenEngine& tweens = World::Current().tweens();
    // Two kills are needed because Animate binds the rise to this component, but the scale, fade
    // and shake to the text.
    tweens.KillTarget(this);
    if (label) tweens.KillTarget(label);
}

void DamageCounterPoolable::SetColor(ColorPreset preset) {
    if (!label) return;
    label->enableVertexGradient = true;
    label->colorGradient = Gradient(preset);
}

void DamageCounterPoolable::ShowDamage(float damageRatio, glm::vec3 worldPos, RectTransform* parentCanvas) {
    // The 15 characters after the sign are enough for any result of ShownNumber, which has at most
    // ten digits and a minus.
    char digits[16] = {'-'};
    const auto written = std::to_chars(digits + 1, digits + sizeof digits, ShownNumber(counterScaler, damageRatio));
    if (label) label->SetText(std::string(digits, written.ptr));
    if (Pin(worldPos, parentCanvas)) Animate(false);
}

void DamageCounterPoolable::ShowAsDestroyed(glm::vec3 worldPos, RectTransform* parentCanvas) {
    if (label) label->SetText(DESTROYED_TEXT);
    if (Pin(worldPos, parentCanvas)) Animate(true);
}

// On false the label has already been disposed of, so the caller must not animate it.
bool DamageCounterPoolable::Pin(glm::vec3 worldPos, RectTransform* parentCanvas) {
    const Camera* cam = HudCamera();
    const glm::vec3 screen = cam ? cam->WorldToScreenPoint(worldPos) : glm::vec3(0.0f);
    // Written as a negated comparison so that a depth that is not a number is rejected along with
    // zero and negative ones.
    if (!cam || !parentCanvas || !(screen.z > 0.0f)) {
        Dispose();
        return false;
    }
    RectTransform& rect = RectTransform::Require(gameObject());
    rect.SetParent(&parentCanvas->transform(), true);
    const float width = static_cast<float>(Screen::width());
    RandomStream& random = LabelRandom();
    const float dx = random.Range(-SCATTER_X * width, SCATTER_X * width);
    // The vertical scatter is measured in screen widths too: on a 1920-pixel-wide screen the label
    // lands up to 384 pixels to either side and 96 up or down.
    const float dy = random.Range(-SCATTER_Y * width, SCATTER_Y * width);
    // Position and scale are set after the parenting, so whatever the change of parent does to
    // them is overwritten.
    transform().SetPosition({screen.x + dx, screen.y + dy, 0.0f});
    transform().SetLocalScale(glm::vec3(1.0f));
    return true;
}

void DamageCounterPoolable::Animate(bool shake) {
    TweenEngine& tweens = World::Current().tweens();
    Transform* root = &transform();
    // Relative to the height Pin chose. The rise would end at 0.1 + 1.25 = 1.35 s, but the return
    // at 1.3 s kills it first, after about 192 of its 200 units.
    tweens.To<float>(this, [root] { return root->localPosition().y; },
                     [root](float y) {
                         glm::vec3 p = root->localPosition();
                         p.y = y;
                         root->SetLocalPosition(p);
                     },
                     RISE, RISE_DURATION)
        .SetRelative()
        .SetDelay(RISE_DELAY)
        .SetEase(Ease::Linear);
    if (!label) return;
    RichTextLabel* text = label;
    Transform* node = &text->transform();
    auto scale = [node] { return node->localScale(); };
    auto setScale = [node](glm::vec3 s) { node->SetLocalScale(s); };
    tweens.To<glm::vec3>(text, scale, setScale, glm::vec3(1.0f), POP_DURATION).From(glm::vec3(0.0f));
    tweens.To<glm::vec3>(text, scale, setScale, glm::vec3(0.0f), POP_DURATION).SetDelay(HOLD);
    // The previous show left the text faded to 0, so full alpha has to be restored before each new
    // fade.
    text->SetAlpha(1.0f);
    // The return hangs on the fade because it outlasts the shrink and the shake, which both end at
    // 1.25 s.
    tweens.To<float>(text, [text] { return text->alpha(); }, [text](float a) { text->SetAlpha(a); }, 0.0f, FADE_DURATION)
        .SetDelay(HOLD)
        .OnComplete([this, node] {
            // Clears any offset left by the shake while the label is still ours; after Dispose it
            // may be handed out again.
            node->SetLocalPosition(glm::vec3(0.0f));
            Dispose();
        });
    if (!shake) return;
    RectTransform* textRect = &RectTransform::Require(text->gameObject());
    ShakeParams params;
    params.duration = SHAKE_DURATION;
    params.vibrato = vibrato;
    params.randomness = randomness;
    params.fadeOut = true;
    tweens.Shake<glm::vec2>(text, [textRect] { return textRect->anchoredPosition(); },
                            [textRect](glm::vec2 p) { textRect->SetAnchoredPosition(p); }, glm::vec2(strength), params);
}

}  // namespace zemba
