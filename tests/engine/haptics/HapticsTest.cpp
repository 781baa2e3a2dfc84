// Haptic pulses reach the installed service and are counted by kind whichever service plays them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"

namespace zemba {
namespace {

class RecordingHaptics : public HapticsService {
public:
    void PlayImpact(HapticImpact impact) override { played.push_back(impact); }
    std::vector<HapticImpact> played;
};

TEST(Haptics, PulsesAreCountedByKindAndReachTheService) {
    Haptics::ResetCounts();
    RecordingHaptics phone;
    Haptics::SetService(&phone);
    Haptics::PlayImpact(HapticImpact::Medium);
    Haptics::PlayImpact(HapticImpact::Heavy);
    Haptics::PlayImpact(HapticImpact::Medium);
    Haptics::SetService(nullptr);
    EXPECT_EQ(phone.played, (std::vector<HapticImpact>{HapticImpact::Medium, HapticImpact::Heavy, HapticImpact::Medium}));
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 2);
    EXPECT_EQ(Haptics::Count(HapticImpact::Light), 0);
    EXPECT_EQ(Haptics::TotalCount(), 3);
    Haptics::ResetCounts();
}

TEST(Haptics, TheDesktopServiceLogsEachPulse) {
    Haptics::ResetCounts();
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    Haptics::PlayImpact(HapticImpact::Light);
    auto entries = Debug::Entries();
    Debug::SetEchoToStderr(true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Haptics: light impact pulse");
    EXPECT_EQ(Haptics::Count(HapticImpact::Light), 1);
    Haptics::ResetCounts();
}

}  // namespace
}  // namespace zemba
