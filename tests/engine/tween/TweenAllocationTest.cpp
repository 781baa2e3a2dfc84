// Stepping tweens must not touch the heap once room is reserved (counted by support/CountingAllocator).
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/TweenEngine.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

// Mixes loops, delays, callbacks, shakes and kills so that the usual paths through an update are
// exercised. Setup may allocate freely, because counting starts only around the frame loop.
TEST(TweenAllocation, UpdatingKillingAndFinishingReservedTweensAllocateNothing) {
    constexpr int COUNT = 1000;
    TweenEngine engine;
    engine.Reserve(COUNT);
    std::vector<float> values(COUNT, 0.0f);
    std::vector<TweenHandle> handles(COUNT);
    std::vector<glm::vec2> anchors(COUNT / 10, glm::vec2(0.0f));
    long steps = 0;
    for (int i = 0; i < COUNT; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // Every tenth tween is a shake with its own anchor: i = 9 uses anchor 0, i = 19 anchor 1.
        if (i % 10 == 9) {
            glm::vec2* a = &anchors[static_cast<std::size_t>(i / 10)];
            handles[static_cast<std::size_t>(i)] =
                engine.Shake(a, [a] { return *a; }, [a](glm::vec2 x) { *a = x; }, glm::vec2(5.0f), {.duration = 1.25f});
            continue;
        }
        const float duration = 0.25f + 0.01f * static_cast<float>(i % 50);
        TweenHandle h = engine.To(v, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, duration);
        switch (i % 5) {
            case 0: h.SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutCubic); break;
            case 1: h.SetLoops(3, LoopType::Restart).SetDelay(0.2f).SetEase(Ease::OutBack, {.overshoot = 2.0f}); break;
            case 2: h.SetUpdate(true).OnUpdate([&steps] { ++steps; }); break;
            // Kills its neighbour from inside an update; i = 3 ends tween 2, which otherwise
            // counts steps.
            case 3: h.OnComplete([&handles, i] { handles[static_cast<std::size_t>(i - 1)].Kill(); }); break;
            default: h.OnKill([&steps] { --steps; }).SetEase(Ease::OutElastic); break;
        }
        handles[static_cast<std::size_t>(i)] = h;
    }

    std::uint64_t allocations = CountingAllocator::During([&] {
        for (int frame = 0; frame < 600; ++frame) {
            // Game time stops for the second half of each 100 frames while unscaled time goes on.
            engine.Update(frame % 100 < 50 ? 1.0f / 60.0f : 0.0f, 1.0f / 60.0f);
            // Tweens 0 and 5 loop endlessly, so both are still alive when they are killed by
            // target and by handle.
            if (frame == 100) engine.KillTarget(&values[0]);
            if (frame == 200) handles[5].Kill(true);
        }
        engine.KillAll();
        // One more update after KillAll puts the clearing of killed tweens inside the counted
        // stretch too.
        engine.Update(1.0f / 60.0f, 1.0f / 60.0f);
    });

    EXPECT_EQ(allocations, 0u);
    // Guards against an empty success: a zero allocation count means little if no callback ran.
    EXPECT_NE(steps, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

}  // namespace
}  // namespace zemba
