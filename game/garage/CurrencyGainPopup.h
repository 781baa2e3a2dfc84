// The payout popup: it shows the Money won in the last battle and, when the player taps Done, sprays
// that many coins into the counter and fades out. Done pays once per Show, however many taps arrive.
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class Button;
class CanvasVisibilityController;
class ResourceController;
class RichTextLabel;
class Transform;

class CurrencyGainPopup : public MonoSingleton<CurrencyGainPopup> {
public:
    static constexpr int COIN_COUNT = 50;

    Ref<RichTextLabel> gainText;         // authored
    Ref<Transform> moneyExplosionPoint;  // authored: where the coins start, in the world

    // The popup, hidden, as a full-screen panel under `canvas`; the coins start at `explosionPoint`.
    static CurrencyGainPopup* Build(Transform& canvas, glm::vec3 explosionPoint);

    // Fills the label and fades the popup in. `callback` (may be empty) runs when the player taps Done;
    // `onCredited` (may be empty) runs when the gain has landed in the counter, the moment to commit
    // whatever marks the payout as paid (ResourceController::CommitWith).
    void Show(int currencyGain, std::function<void()> callback, std::function<void()> onCredited = {});
    bool IsShowing() const { return showing; }
    void OnDoneTapped();

    void Awake() override;

private:
    Ref<CanvasVisibilityController> visiblity;
    Button* doneButton = nullptr;  // a descendant
    std::function<void()> cachedCallback;
    std::function<void()> cachedCredited;
    int cachedGain = 0;
    bool showing = false;
};

}  // namespace zemba
