// What the run report says about frame times: warm-up frames left out, nearest-rank percentiles, and
// frames per second over the measured frames.
#include <gtest/gtest.h>

#include "app/FrameTimer.h"

namespace zemba {
namespace {

TEST(FrameTimer, ReportsPercentilesAndRateOfTheFramesAfterTheWarmUp) {
    FrameTimer t;
    for (int i = 0; i < FrameTimer::WARM_UP_FRAMES; ++i) t.Add(1.0);  // loading: left out
    for (int i = 1; i <= 100; ++i) t.Add(i / 1000.0);                // 1 ms .. 100 ms
    struct Case {
        double p, ms;
    };
    for (const Case c : {Case{50, 50}, Case{90, 90}, Case{99, 99}, Case{100, 100}, Case{0, 1}})
        EXPECT_NEAR(t.PercentileMs(c.p), c.ms, 1e-9) << c.p;
    EXPECT_NEAR(t.FramesPerSecond(), 100.0 / 5.05, 1e-9);
    const auto j = t.Report();
    EXPECT_EQ(j["framesMeasured"], 100);
    EXPECT_NEAR(j["frameTimeMs"]["p99"].get<double>(), 99.0, 1e-9);
}

TEST(FrameTimer, AShortRunReportsZerosRatherThanNonsense) {
    FrameTimer t;
    t.Add(0.5);
    EXPECT_EQ(t.PercentileMs(50), 0.0);
    EXPECT_EQ(t.FramesPerSecond(), 0.0);
    EXPECT_EQ(t.Report()["framesMeasured"], 0);
}

}  // namespace
}  // namespace zemba
