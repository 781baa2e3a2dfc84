// A floating damage number: pinned on the HUD canvas at the screen point of a hit (scattered a little
// around it), it pops up, drifts up, fades and goes back to its pool 1.3 s later. "-{n}" for a hit,
// "DESTROYED!" with a shake for a car that burst. The label stays where it was pinned on screen; it
// does not follow the car.
//
// Decisions:
// - A hit behind the camera shows nothing: its screen point would be mirrored through the centre.
// - The scatter and the tilt are drawn from a stream of the labels' own, so what the HUD shows never
//   moves the gameplay's random sequence.
// - Every tween of a label dies when it goes back to its pool, so a label handed out again at once is
//   not still being moved by its previous show.
#pragma once

#include <glm/vec3.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/Pooling.h"

namespace zemba {

class DamageCounterPoolable : public StandardPoolable {
public:
    enum class ColorPreset { White = 0, Red = 1 };

    static constexpr float MAX_TILT = 25.0f;       // degrees either way, drawn once in the label's life
    static constexpr float SCATTER_X = 0.2f;       // screen widths either way
    static constexpr float SCATTER_Y = 0.05f;      // screen widths either way
    static constexpr float RISE = 200.0f;          // canvas units
    static constexpr float RISE_DELAY = 0.1f;
    static constexpr float RISE_DURATION = 1.25f;
    static constexpr float POP_DURATION = 0.25f;
    static constexpr float HOLD = 1.0f;            // seconds before the label shrinks and fades
    static constexpr float FADE_DURATION = 0.3f;
    static constexpr float SHAKE_DURATION = 1.25f;
    static constexpr const char* DESTROYED_TEXT = "DESTROYED!";

    // ---- authored ----
    float counterScaler = 10.0f;  // shown number per hit point
    int vibrato = 12;             // the "DESTROYED!" shake
    float strength = 24.0f;       // canvas units
    float randomness = 90.0f;     // degrees
    RichTextLabel* label = nullptr;  // owned child: the text

    // The number a hit of `damage` shows: counterScaler x damage rounded half to even, at least 1.
    static int ShownNumber(float counterScaler, float damage);
    static VertexGradient Gradient(ColorPreset preset);

    void SetColor(ColorPreset preset);
    void ShowDamage(float damageRatio, glm::vec3 worldPos, RectTransform* parentCanvas);
    void ShowAsDestroyed(glm::vec3 worldPos, RectTransform* parentCanvas);

    void Awake() override;

private:
    void OnLeave(StandardPoolable*);
    void OnReturned(StandardPoolable*);
    bool Pin(glm::vec3 worldPos, RectTransform* parentCanvas);
    void Animate(bool shake);

    bool tilted = false;
};

}  // namespace zemba
