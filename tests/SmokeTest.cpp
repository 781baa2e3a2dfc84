#include <gtest/gtest.h>

#include "engine/core/Log.h"

// The log ring keeps lines in order and counts them by type; the run report reads both.
TEST(DebugLog, KeepsLinesInOrderAndCountsByType) {
    zemba::Debug::SetEchoToStderr(false);
    zemba::Debug::Clear();
    zemba::Debug::Log("one");
    zemba::Debug::LogWarning("two");
    zemba::Debug::LogError("three");
    auto entries = zemba::Debug::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "one");
    EXPECT_EQ(entries[2].type, zemba::LogType::Error);
    EXPECT_EQ(zemba::Debug::Count(zemba::LogType::Warning), 1u);
    for (std::size_t i = 0; i < zemba::Debug::RingCapacity() + 5; ++i) zemba::Debug::Log("x");
    EXPECT_EQ(zemba::Debug::Entries().size(), zemba::Debug::RingCapacity());
    EXPECT_EQ(zemba::Debug::Count(zemba::LogType::Info), zemba::Debug::RingCapacity() + 6);
    zemba::Debug::Clear();
    zemba::Debug::SetEchoToStderr(true);
}
