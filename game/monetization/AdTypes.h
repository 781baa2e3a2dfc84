// The two kinds of advertisement, their outcome, and the callbacks that carry it. Enumerator names are
// part of the game's outside interfaces: log lines and analytics events spell them out.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zemba {

enum class AdType : std::int32_t { Interstitial = 0, Rewarded = 1 };
enum class AdResult : std::int32_t { Success = 0, Fail = 1 };

inline constexpr int AD_TYPE_COUNT = 2;

constexpr bool IsAdType(AdType type) {
    return type == AdType::Interstitial || type == AdType::Rewarded;
}

constexpr std::string_view ToString(AdType type) {
    switch (type) {
        case AdType::Interstitial: return "Interstitial";
        case AdType::Rewarded: return "Rewarded";
    }
    return "Unknown";
}

constexpr std::string_view ToString(AdResult result) {
    switch (result) {
        case AdResult::Success: return "Success";
        case AdResult::Fail: return "Fail";
    }
    return "Unknown";
}

// What a caller of AdsManager::ShowAd is told, once per request.
using AdResultDelegate = std::function<void(AdResult)>;
// What a provider announces when an ad it was asked for is over.
using IntegrationAdResultDelegate = std::function<void(AdType, AdResult)>;

}  // namespace zemba
