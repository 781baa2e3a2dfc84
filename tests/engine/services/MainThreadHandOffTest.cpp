// Answers that start on worker threads reach the main thread: every post arrives once, in each
// thread's order, inside a frame; the remote configuration's dependency check is the real user.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/LocalRemoteConfig.h"
#include "engine/services/MainThreadQueue.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// The test thread stands in for the main thread by calling World::Frame itself, so a posted task
// runs when a frame is pumped here. The first test posts straight to a MainThreadQueue from
// several workers; the others go through LocalRemoteConfig, whose dependency check answers from a
// worker. The callbacks write to plain locals by reference, which is free of races because they
// run on the thread that later reads them. The World is declared before the queue or service built
// on it, so it is destroyed after them.
TEST(MainThreadHandOffTest, PostsFromWorkersRunOnTheMainThreadInEachWorkersOrder) {
    constexpr int THREADS = 4;
    constexpr int POSTS = 200;
    World world;
    MainThreadQueue queue(world);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> received(THREADS);  // main thread only
    int offMain = 0;
    // Counts workers that have posted everything, not tasks that have run.
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < POSTS; ++i)
                queue.PostFromAnyThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    received[static_cast<std::size_t>(t)].push_back(i);
                });
            finished.fetch_add(1);
        });
    // Frames run while the workers post, so drains and posts overlap.
    while (finished.load() < THREADS) world.Frame(0.01);
    for (std::thread& w : workers) w.join();
    // The last worker can post after the drain of the loop's final frame; this frame collects
    // those tasks.
    world.Frame(0.01);
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < THREADS; ++t) {
        SCOPED_TRACE(t);
        const std::vector<int>& got = received[static_cast<std::size_t>(t)];
        // A lost or doubled post changes the size; stopping here also keeps the indexing below in
        // range.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(POSTS));
        for (int i = 0; i < POSTS; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(MainThreadHandOffTest, TheDependencyCheckIsAnsweredOnTheMainThreadNextFrame) {
    for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        SCOPED_TRACE(std::string(ToString(status)));
        World world;
        test::TempFolder folder;
        LocalRemoteConfig config(world, folder.path);
        config.SetDependencyStatus(status);
        std::optional<DependencyStatus> answer;
        std::thread::id answeredOn;
        std::uint64_t answeredIn = 0;
        world.Frame(0.1);
        config.CheckAndFixDependencies([&](DependencyStatus s) {
            answer = s;
            answeredOn = std::this_thread::get_id();
            answeredIn = Time::frameCount();
        });
        config.JoinDependencyWorker();  // the worker has answered; the main thread has not looked yet
        EXPECT_FALSE(answer);
        world.Frame(0.1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, status);
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
        // One frame ran before the question, so the answer belongs to frame 2.
        EXPECT_EQ(answeredIn, 2u);
        EXPECT_EQ(config.AppName(), "zemba-arena-local");
    }
}

TEST(MainThreadHandOffTest, AServiceGoneBeforeItsWorkerAnsweredDropsTheAnswer) {
    World world;
    test::TempFolder folder;
    bool answered = false;
    {
        LocalRemoteConfig config(world, folder.path);
        config.CheckAndFixDependencies([&](DependencyStatus) { answered = true; });
    }
    // Two frames give an answer that outlived the service the chance to run and set the flag.
    world.RunFrames(2, 0.1);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace zemba
