/*
 * Reports ad outcomes and the first rewarded grant to analytics. Provider announcements are only
 * queued by OnAdFinished, and the next Update sends them in order of arrival and empties the
 * queue. RegisterFirstRewarded is static and skips the queue, guarded by a stored flag.
 */
#include "game/monetization/AdsEventManager.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/monetization/Analytics.h"
#include "game/monetization/IAdsIntegrationProvider.h"

namespace zemba {
namespace {

// The battle counter the battle selection keeps (0 before the first battle is won).
int BattleIndex() { return Prefs::GetInt("kx_nextBattleKey", 0); }

}  // namespace

void AdsEventManager::RegisterFirstRewarded(std::string_view rewardedType) {
    if (Prefs::GetInt(firstRewardedSentKey, 0) == 1) return;
    // The flag is committed before the event is logged, so a run that ends in between loses the
    // event rather than sending it twice.
    Prefs::SetInt(firstRewardedSentKey, 1);
    Prefs::Save();
    // The cast drops the fraction: 47 s of game time gives 4.7 and is sent as 4.
    const auto tensOfSeconds = static_cast<std::int64_t>(Time::time() / 10.0f);
    Analytics::LogEvent("firstRewarded:" + std::string(rewardedType) + ":" + FormatInt(BattleIndex()) + ":" +
                        FormatInt(tensOfSeconds));
}

void AdsEventManager::Awake() {
    MonoSingleton::Awake();
    adResults.reserve(10);
    adsProvider = GetComponent<IAdsIntegrationProvider>();
    if (adsProvider) adsProvider->AdFinishedEvent_ThreadUnsafe.Add(this, &AdsEventManager::OnAdFinished);
}

void AdsEventManager::OnDestroy() {
    if (adsProvider) adsProvider->AdFinishedEvent_ThreadUnsafe.Remove(this, &AdsEventManager::OnAdFinished);
}

void AdsEventManager::OnAdFinished(AdType adType, AdResult adResult) { adResults.push_back({adType, adResult}); }

void AdsEventManager::Update() {
    for (const AdResultInfo& info : adResults)
        Analytics::LogEvent("adResult:" + std::string(ToString(info.adType)) + ":" + std::string(ToString(info.adResult)));
    // Clearing keeps the vector's capacity, so the space reserved in Awake is reused.
    adResults.clear();
}

}  // namespace zemba
