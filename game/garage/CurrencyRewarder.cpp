/*
 * Runs the bonus button from one stored value, the tick at which the next claim becomes valid.
 * Update compares it with the wall clock each frame and shows either the pulsing ready face or the
 * countdown. A tap leads through a rewarded advertisement to Claim, which moves the time forward
 * at once in memory but leaves storing it to the callback of the coin payout. CapWait guards the
 * value against clock changes, both on loading and while running.
 */
#include "game/garage/CurrencyRewarder.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/StoredValues.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/Analytics.h"

namespace zemba {
namespace {

// The product is taken in double and kept in 64 bits: 900 s at 100 ns a tick is 9,000,000,000
// ticks, more than a 32-bit integer holds.
std::int64_t CooldownTicks(float seconds) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * WallClock::TICKS_PER_SECOND));
}

}  // namespace

CurrencyRewarder* CurrencyRewarder::Build(Transform& parent, const RectLayout& layout, const CurrencyBonusSettings& settings,
                                          glm::vec3 explosionPoint) {
    CreationBatch batch;
    GameObject* point = GameObject::Create("MoneyExplosionPoint");
    point->transform().SetPosition(explosionPoint);
    Image* face = UiBuilder::Panel("CurrencyBonus", parent, layout, garage_ui::REWARDED, "panel");
    Button* button = face->gameObject().AddComponent<Button>();
    // Icon and label follow the button's height. At a height of 100 the icon is 50 square,
    // spanning 15 to 65 from the left edge, and the label starts at 70 and runs to the right edge.
    const float h = layout.sizeDelta.y;
    Image* icon = UiBuilder::Panel("AdIcon", face->transform(), {{0.0f, 0.5f}, {0.0f, 0.5f}, {h * 0.5f, h * 0.5f}, {h * 0.4f, 0}},
                                   garage_ui::INK, "icon_star");
    // Icon and label ignore raycasts so that a tap on them reaches the button on the face.
    icon->SetRaycastTarget(false);
    RichTextLabel* label = UiBuilder::Label("Label", face->transform(), {{0, 0}, {1, 1}, {-h * 0.7f, 0}, {h * 0.35f, 0}}, "",
                                            h * 0.28f, garage_ui::INK);
    label->SetRaycastTarget(false);
    CurrencyRewarder* rewarder = face->gameObject().AddComponent<CurrencyRewarder>();
    rewarder->cooldown = settings.cooldown;
    rewarder->reward = settings.reward;
    rewarder->iconCount = settings.iconCount;
    rewarder->freq = settings.freq;
    rewarder->amp = settings.amp;
    rewarder->button = button;
    rewarder->label = label;
    rewarder->moneyExplosionPoint = &point->transform();
    rewarder->rwIcon = icon;
    return rewarder;
}

void CurrencyRewarder::Awake() {
    if (Button* b = button.Get()) b->onClick.Add(this, &CurrencyRewarder::OnClaimTapped);
    const std::int64_t now = WallClock::LocalNowTicks();
    // Nothing stored (a new player), or nothing usable: a claim is allowed from now on.
    nextValidClaimTimestamp = StoredValues::ReadTicks(lastRewardedKey).value_or(now - 1);
    // The stored time may come from a clock that has since been set back, so it is capped before
    // anything reads it.
    CapWait(now);
}

// Pulls a claim time that lies more than one cooldown ahead back to exactly one cooldown from now.
// With a cooldown of 900 s, a time 3600 s ahead becomes 900 s ahead, and one 500 s ahead is left
// alone. After a correction the limit moves on with the clock, so later frames return early and do
// not log or save again.
void CurrencyRewarder::CapWait(std::int64_t now) {
    const std::int64_t longest = now + CooldownTicks(cooldown);
    if (nextValidClaimTimestamp <= longest) return;
    const double ahead = static_cast<double>(nextValidClaimTimestamp - now) / WallClock::TICKS_PER_SECOND;
    Debug::Log("Currency bonus: the next claim lay " + FormatGeneral(ahead) + " s ahead (the clock was set back); waiting the cooldown of " +
               FormatGeneral(cooldown) + " s instead.");
    nextValidClaimTimestamp = longest;
    Prefs::SetString(lastRewardedKey, WallClock::Format(nextValidClaimTimestamp));
    Prefs::Save();  // so that the next start does not find the far-off time again
}

double CurrencyRewarder::RemainingSeconds() const {
    return static_cast<double>(nextValidClaimTimestamp - WallClock::LocalNowTicks()) / WallClock::TICKS_PER_SECOND;
}

void CurrencyRewarder::Update() {
    const std::int64_t now = WallClock::LocalNowTicks();
    // Repeated each frame because the device clock can be changed while the garage is open.
    CapWait(now);
    const double remaining = static_cast<double>(nextValidClaimTimestamp - now) / WallClock::TICKS_PER_SECOND;
    Button* b = button.Get();
    // The test is strict: a remainder of exactly zero still shows as cooling.
    if (remaining < 0.0) {
        if (b) b->SetInteractable(true);
        ShowReady();
        // The scale swings around 1: an amp of 0.06 gives 0.94 to 1.06, and a freq of 4 repeats
        // about every 1.6 seconds.
        transform().SetLocalScale(glm::vec3(amp * std::sin(Time::time() * freq) + 1.0f));
    } else {
        if (b) b->SetInteractable(false);
        ShowCooling(remaining);
        transform().SetLocalScale(glm::vec3(COOLING_SCALE));
    }
}

void CurrencyRewarder::ShowReady() {
    // Update calls this every ready frame, so the label is written only on the change of state. A
    // reward altered while the button is ready shows after the next cooldown.
    if (shownState == 1) return;
    shownState = 1;
    if (RichTextLabel* l = label.Get()) {
        l->SetText("TAP TO CLAIM\n" + FormatInt(reward) + garage_ui::MONEY_SPRITE_TAG);
        l->SetAlpha(1.0f);
    }
    if (Image* icon = rwIcon.Get()) icon->SetAlpha(1.0f);
}

void CurrencyRewarder::ShowCooling(double remaining) {
    const auto seconds = static_cast<std::int64_t>(std::floor(remaining));
    // The label is rewritten once per whole second: 61.9 and 61.2 both floor to 61, so the second
    // call returns here. Coming from the ready state it is always written.
    if (shownState == 0 && seconds == shownSeconds) return;
    shownState = 0;
    shownSeconds = seconds;
    if (RichTextLabel* l = label.Get()) {
        l->SetText(FormatMinutesSeconds(remaining));
        l->SetAlpha(COOLING_ALPHA);
    }
    if (Image* icon = rwIcon.Get()) icon->SetAlpha(COOLING_ALPHA);
}

void CurrencyRewarder::OnClaimTapped() {
    // The guard is taken last, so a tap refused for the cooldown or a pending advertisement does
    // not use it up.
    if (RemainingSeconds() > 0.0 || waitingForAd || !tapGuard.Take()) return;
    waitingForAd = true;
    // The result can arrive after this component is gone, hence the Ref and its check. Each result
    // lifts the waiting flag, but only Success pays, so a failed advertisement leaves the bonus
    // claimable.
    AdsManager::ShowAd(AdType::Rewarded, [self = Ref<CurrencyRewarder>(this)](AdResult result) {
        if (!self) return;
        self->waitingForAd = false;
        if (result == AdResult::Success) self->Claim();
    });
}

void CurrencyRewarder::Claim() {
    // The cooldown counts from the end of the advertisement, not from the tap.
    const std::int64_t next = WallClock::LocalNowTicks() + CooldownTicks(cooldown);
    nextValidClaimTimestamp = next;
    const glm::vec3 from = moneyExplosionPoint ? moneyExplosionPoint->position() : transform().position();
    if (ResourceController* money = ResourceManager::Find(ResourceType::Money)) {
        // The claim time is stored once the reward has landed, in one commit with the count.
        money->AddScatteredResource(reward, from, iconCount, [money = Ref<ResourceController>(money), next] {
            // next is captured by value, so the time stored is the one fixed at the claim, even if
            // CapWait has changed the member while the coins were flying.
            if (money) money->CommitWith(lastRewardedKey, WallClock::Format(next));
        });
    } else {
        // With no Money counter there is no landing to wait for, so the cooldown is stored
        // straight away.
        Prefs::SetString(lastRewardedKey, WallClock::Format(next));
        Prefs::Save();
    }
    Analytics::LogEvent("currencyClaimed:" + FormatInt(BattleSelectorManager::GetBattleIndex()));
    AdsEventManager::RegisterFirstRewarded("currencyClaimed");
}

}  // namespace zemba
