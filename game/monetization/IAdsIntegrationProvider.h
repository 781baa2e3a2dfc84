// What the ads manager needs from whatever shows the ads: a request, and one announcement per request
// when the ad is over. A provider is a component on the ads manager's own scene object.
//
// AdFinishedEvent_ThreadUnsafe may be raised at any moment of the frame (inside an SDK callback, inside
// ShowAd itself), always on the main thread; its receivers only record what it says and act on it in
// their own per-frame update. A provider announces each request exactly once, and a request it cannot
// serve is announced as a failure: the ads manager answers its callers from these announcements only.
#pragma once

#include "engine/core/Event.h"
#include "game/monetization/AdTypes.h"

namespace zemba {

class IAdsIntegrationProvider {
public:
    virtual ~IAdsIntegrationProvider() = default;

    // Subscribe with Add, unsubscribe with Remove (in pairs).
    Event<AdType, AdResult> AdFinishedEvent_ThreadUnsafe;

    virtual void ShowAd(AdType adType) = 0;
    virtual void SetBanner(bool active) = 0;

protected:
    IAdsIntegrationProvider() = default;
    IAdsIntegrationProvider(const IAdsIntegrationProvider&) = delete;
    IAdsIntegrationProvider& operator=(const IAdsIntegrationProvider&) = delete;
};

}  // namespace zemba
