// The kept-alive objects of ads, analytics and remote configuration, as the entry scene carries them:
// "Analytics", "RemoteConfigManager", and "AdsManager" (the ads manager, the ads event manager and the
// desktop's provider, the stand-in ad screen). Built once per entry-scene load; copies from a second
// load remove themselves.
#pragma once

namespace zemba {

void BuildMonetizationObjects();

}  // namespace zemba
