// The rewarded alternative of a buy: a tap asks for a rewarded advertisement, and a watched one raises
// RewardClaimedEvent, which the button beside it turns into a purchase or an upgrade. A failed or
// skipped ad grants nothing. While an ad is on its way further taps are ignored, as are taps in the
// frame of an accepted one and the next, so one tap sequence grants once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/garage/TapGuard.h"

namespace zemba {

class Button;
class Transform;
struct RectLayout;

class RewardedBuyButton : public Component {
public:
    Event<RewardedBuyButton*> RewardClaimedEvent;

    // A button with the rewarded-ad icon and `text`, in `layout` under `parent`.
    static RewardedBuyButton* Build(Transform& parent, const RectLayout& layout, const std::string& text = "FREE");

    void OnTapped();

    void Awake() override;

private:
    Button* button = nullptr;  // on this object
    bool waitingForAd = false;
    TapGuard tapGuard;
};

}  // namespace zemba
