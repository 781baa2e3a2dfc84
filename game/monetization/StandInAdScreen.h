// The desktop's stand-in advertisement: a full-screen panel over everything with a countdown and a
// close button. An interstitial may be closed at once; a rewarded ad pays only when it is watched to
// the end of its countdown, and closed before that it pays nothing. When the countdown runs out the ad
// closes by itself. The countdown runs on real time, so it also runs while the game is frozen (the
// respawn offer). The panel is UI data: it works headless, clicked by the UI event system or by script.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/monetization/AdTypes.h"

namespace zemba {

class Button;
class RichTextLabel;
class Transform;

class StandInAdScreen : public Component {
public:
    float interstitialSeconds = 5.0f;  // authored: how long a stand-in interstitial runs
    float rewardedSeconds = 10.0f;     // authored: how long a rewarded ad must be watched

    // The panel, hidden, as a canvas under `parent`; its screen component sits on the canvas object.
    static StandInAdScreen* Build(Transform& parent);

    // Shows an ad; `onClosed` gets its result once, when it closes. Refused (false, nothing shown)
    // while another ad is on screen.
    bool Open(AdType type, std::function<void(AdResult)> onClosed);

    bool IsShowing() const { return showing; }
    AdType ShowingType() const { return type; }
    float SecondsLeft() const { return showing ? remaining : 0.0f; }

    // The close button. A rewarded ad closed before the end of its countdown fails.
    void Close();
    // For a scripted viewer (the autopilot, tests): the countdown runs out now, as if watched to the end.
    void FinishNow();

    void Update() override;

    // Parts of the panel, set by Build.
    Ref<RichTextLabel> titleLabel;
    Ref<RichTextLabel> countdownLabel;
    Ref<RichTextLabel> closeLabel;
    Ref<Button> closeButton;

private:
    void End(AdResult result);
    void ShowSeconds(int seconds);

    bool showing = false;
    AdType type = AdType::Interstitial;
    float remaining = 0.0f;          // real seconds left on the countdown
    int shownSeconds = -1;           // the whole seconds the countdown label shows
    std::uint64_t openedInFrame = 0; // the frame an ad opened in does not count down
    std::function<void(AdResult)> onClosed;
};

}  // namespace zemba
