// Haptic pulses reach the installed service and are counted by kind whichever service plays them;
// switched off, they reach no service and are counted as skipped.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"

namespace zemba {
namespace {

// Keeps the pulses in order, so a test can check their sequence as well as their number.
class RecordingHaptics : public HapticsService {
public:
    void PlayImpact(HapticImpact impact) override { played.push_back(impact); }
    std::vector<HapticImpact> played;
};

TEST(Haptics, PulsesAreCountedByKindAndReachTheService) {
    // The counts are static and carry over between tests, so each test clears them before and
    // after.
    Haptics::ResetCounts();
    RecordingHaptics phone;
    Haptics::SetService(&phone);
    Haptics::PlayImpact(HapticImpact::Medium);
    Haptics::PlayImpact(HapticImpact::Heavy);
    Haptics::PlayImpact(HapticImpact::Medium);
    // The service is a local object held by pointer, so it is taken out before it goes out of
    // scope.
    Haptics::SetService(nullptr);
    EXPECT_EQ(phone.played, (std::vector<HapticImpact>{HapticImpact::Medium, HapticImpact::Heavy, HapticImpact::Medium}));
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 2);
    EXPECT_EQ(Haptics::Count(HapticImpact::Light), 0);
    EXPECT_EQ(Haptics::TotalCount(), 3);
    Haptics::ResetCounts();
}

// Installs no service of its own and so depends on the other tests having handed back theirs with
// a null pointer.
TEST(Haptics, TheDesktopServiceLogsEachPulse) {
    Haptics::ResetCounts();
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    Haptics::PlayImpact(HapticImpact::Light);
    auto entries = Debug::Entries();
    // Restored before the ASSERT, which leaves the test at once on failure and would otherwise
    // keep the echo off for later tests.
    Debug::SetEchoToStderr(true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Haptics: light impact pulse");
    EXPECT_EQ(Haptics::Count(HapticImpact::Light), 1);
    Haptics::ResetCounts();
}

// A skipped pulse is counted twice over, once as asked for and once as skipped: two heavy pulses
// give 2 in both counts while the service receives none.
TEST(Haptics, SwitchedOffNoPulseIsSentButEachIsCountedAsSkipped) {
    Haptics::ResetCounts();
    RecordingHaptics phone;
    Haptics::SetService(&phone);
    Haptics::SetEnabled(false);
    Haptics::PlayImpact(HapticImpact::Heavy);
    Haptics::PlayImpact(HapticImpact::Light);
    Haptics::PlayImpact(HapticImpact::Heavy);
    EXPECT_TRUE(phone.played.empty());
    EXPECT_EQ(Haptics::SkippedCount(HapticImpact::Heavy), 2);
    EXPECT_EQ(Haptics::SkippedCount(HapticImpact::Light), 1);
    EXPECT_EQ(Haptics::Count(HapticImpact::Heavy), 2) << "the game asked for them all the same";

    // The switch is static too, so leaving it off would silence later tests. The single Medium
    // below shows that skipped pulses are not sent afterwards.
    Haptics::SetEnabled(true);
    Haptics::PlayImpact(HapticImpact::Medium);
    Haptics::SetService(nullptr);
    EXPECT_EQ(phone.played, std::vector<HapticImpact>{HapticImpact::Medium});
    EXPECT_EQ(Haptics::SkippedCount(HapticImpact::Medium), 0);
    Haptics::ResetCounts();
    // Heavy had 2 skipped pulses, so this shows that ResetCounts clears the skipped counts as
    // well.
    EXPECT_EQ(Haptics::SkippedCount(HapticImpact::Heavy), 0);
}

}  // namespace
}  // namespace zemba
