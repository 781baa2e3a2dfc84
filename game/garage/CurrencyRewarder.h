// The currency bonus: a button that pays `reward` Money for a watched rewarded advertisement and then
// cools down for `cooldown` seconds of wall-clock time, across restarts. The next valid claim time is
// stored under "kx_lastCurrencyBonusClaimTimestamp" as decimal 100 ns ticks of local time; it is written
// when the reward has landed in the counter, in one commit with the new count, so a game killed while
// the coins fly neither pays nor locks the bonus. A change of the device clock moves the boundary, but
// the wait never exceeds the cooldown: a clock set back a year does not lock the bonus for a year.
// While ready the button pulses and reads "TAP TO CLAIM"; while cooling down it shows the wait as "mm:ss".
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/garage/TapGuard.h"

namespace zemba {

class Button;
class Image;
class RichTextLabel;
class Transform;
struct RectLayout;

struct CurrencyBonusSettings {
    float cooldown = 900.0f;  // seconds between two claims
    int reward = 100;         // Money per claim
    int iconCount = 15;       // coins in the payout animation
    float freq = 4.0f;        // pulse of the ready button, radians per second of game time
    float amp = 0.06f;        // pulse amplitude, a fraction of the button's scale
};

class CurrencyRewarder : public Component {
public:
    static constexpr const char* lastRewardedKey = "kx_lastCurrencyBonusClaimTimestamp";
    static constexpr float COOLING_ALPHA = 0.5f;
    static constexpr float COOLING_SCALE = 0.75f;

    float cooldown = 900.0f;  // authored
    int reward = 100;         // authored
    int iconCount = 15;       // authored
    float freq = 4.0f;        // authored
    float amp = 0.06f;        // authored
    Ref<Button> button;                  // authored
    Ref<RichTextLabel> label;            // authored
    Ref<Transform> moneyExplosionPoint;  // authored: where the coins start, in the world
    Ref<Image> rwIcon;                   // authored

    // The bonus button in `layout` under `parent` (a screen-space rect); the coins start at
    // `explosionPoint`, a point in the world seen by the main camera.
    static CurrencyRewarder* Build(Transform& parent, const RectLayout& layout, const CurrencyBonusSettings& settings,
                                   glm::vec3 explosionPoint);

    // Seconds until a claim is allowed (negative once it is); the wait is capped at the cooldown.
    double RemainingSeconds() const;
    bool IsReady() const { return RemainingSeconds() < 0.0; }
    std::int64_t NextValidClaimTicks() const { return nextValidClaimTimestamp; }
    void OnClaimTapped();

    void Awake() override;
    void Update() override;

private:
    void CapWait(std::int64_t now);
    void Claim();
    void ShowReady();
    void ShowCooling(double remaining);

    std::int64_t nextValidClaimTimestamp = 0;  // local wall-clock ticks
    bool waitingForAd = false;
    int shownState = -1;                  // -1 nothing shown yet, 0 cooling, 1 ready
    std::int64_t shownSeconds = -1;       // the whole seconds the countdown shows
    TapGuard tapGuard;
};

}  // namespace zemba
