/*
 * Builds the payout panel and runs its cycle: Show stores the gain and two callbacks beside the
 * label text, and a tap on Done hands them out. The showing flag joins the two steps, so a tap
 * counts only after a Show. Money reaches the counter through the resource controller's scattered
 * coins, not through this class.
 */
#include "game/garage/CurrencyGainPopup.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/ResourceManager.h"

namespace zemba {

CurrencyGainPopup* CurrencyGainPopup::Build(Transform& canvas, glm::vec3 explosionPoint) {
    CreationBatch batch;
    // The marker is created without the canvas as parent because explosionPoint is a world
    // position, while the panel is laid out in canvas space.
    GameObject* point = GameObject::Create("PayoutExplosionPoint");
    point->transform().SetPosition(explosionPoint);
    GameObject* panel = UiBuilder::Rect("CurrencyGainPopup", canvas, RectLayout::Stretch());
    panel->AddComponent<CanvasGroup>();
    panel->AddComponent<CanvasVisibilityController>()->startHidden = true;
    UiBuilder::Panel("Backdrop", panel->transform(), RectLayout::Stretch(), garage_ui::BACKDROP);
    Image* card = UiBuilder::Panel("Card", panel->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {600, 480}, {0, 0}}, garage_ui::CARD, "panel");
    UiBuilder::Label("Title", card->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {560, 80}, {0, -60}}, "YOU EARNED", 44, garage_ui::TEXT);
    RichTextLabel* gain = UiBuilder::Label("Gain", card->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {560, 110}, {0, 40}}, "", 80,
                                           garage_ui::REWARDED);
    // 48 dp both ways, the smallest tap target.
    Image* done = UiBuilder::Panel("DoneButton", card->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {360, 144}, {0, 104}},
                                   garage_ui::BUTTON, "panel");
    done->gameObject().AddComponent<Button>();
    UiBuilder::Label("DoneLabel", done->transform(), RectLayout::Stretch(), "DONE", 44, garage_ui::TEXT)->SetRaycastTarget(false);
    CurrencyGainPopup* popup = panel->AddComponent<CurrencyGainPopup>();
    popup->gainText = gain;
    popup->moneyExplosionPoint = &point->transform();
    return popup;
}

void CurrencyGainPopup::Awake() {
    MonoSingleton::Awake();
    visiblity = GetComponent<CanvasVisibilityController>();
    doneButton = GetComponentInChildren<Button>(true);
    if (doneButton) doneButton->onClick.Add(this, &CurrencyGainPopup::OnDoneTapped);
}

void CurrencyGainPopup::Show(int currencyGain, std::function<void()> callback, std::function<void()> onCredited) {
    if (RichTextLabel* label = gainText.Get()) label->SetText(std::string(garage_ui::MONEY_SPRITE_TAG) + " " + FormatInt(currencyGain));
    // Nothing is paid here; the amount waits for Done. A second Show before the tap replaces the
    // amount and both callbacks, so only the latest gain is paid.
    cachedGain = currencyGain;
    cachedCallback = std::move(callback);
    cachedCredited = std::move(onCredited);
    showing = true;
    if (CanvasVisibilityController* v = visiblity.Get()) v->Show();
}

void CurrencyGainPopup::OnDoneTapped() {
    if (!showing) return;
    // Cleared before any outside call, so a repeated tap, or a callback that leads back here,
    // stops at the check above and cannot pay twice.
    showing = false;
    // Without a marker the coins start from the popup's own position.
    const glm::vec3 from = moneyExplosionPoint ? moneyExplosionPoint->position() : transform().position();
    if (ResourceController* money = ResourceManager::Find(ResourceType::Money))
        money->AddScatteredResource(cachedGain, from, COIN_COUNT, std::exchange(cachedCredited, {}));
    // The exchange empties the member before the call, so the callback cannot run a second time;
    // an empty one is skipped.
    if (std::function<void()> callback = std::exchange(cachedCallback, {})) callback();
    if (CanvasVisibilityController* v = visiblity.Get()) v->Hide();
}

}  // namespace zemba
