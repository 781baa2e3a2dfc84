// The main-thread hand-off: answers run in the Input phase of a later frame, in posting order, and a
// task that posts again waits another frame, so no answer ever runs inside the call that asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/MainThreadQueue.h"

namespace zemba {
namespace {

// Records the frame phase in which each task ran, next to what the frame's other parts did.
struct Trace {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line) + "@" + std::to_string(Time::frameCount())); }
};

struct EarlySystem final : FrameSystem {
    std::function<void()> onInput;
    void Input() override {
        if (onInput) onInput();
    }
};

class Updater : public Component {
public:
    Trace* trace = nullptr;
    void Update() override {
        if (trace) trace->Add("update");
    }
};

class MainThreadQueueTest : public ::testing::Test {
protected:
    World world;
    Trace trace;
};

TEST_F(MainThreadQueueTest, TasksRunInTheNextFramesInputPhaseInPostingOrder) {
    MainThreadQueue queue(world);
    GameObject* object = GameObject::Create("updater");
    object->AddComponent<Updater>()->trace = &trace;
    queue.Post([&] { trace.Add("a"); });
    queue.Post([&] { trace.Add("b"); });
    EXPECT_TRUE(trace.lines.empty()) << "ran inside Post";
    world.Frame(0.1);
    // Input comes before Update within the frame.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"a@1", "b@1", "update@1"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(MainThreadQueueTest, AnAnswerIsNeverGivenInTheFrameThatAsked) {
    // Posts from three points of frame 1: another system's Input (ahead of the queue), Update, and
    // from a task while the queue drains. All of them are answered in frame 2.
    EarlySystem early;
    world.AddSystem(&early);
    MainThreadQueue queue(world);
    bool askedInInput = false;
    early.onInput = [&] {
        if (askedInInput) return;
        askedInInput = true;
        queue.Post([&] { trace.Add("from input"); });
    };
    queue.Post([&] {
        trace.Add("first");
        queue.Post([&] { trace.Add("from a task"); });
    });
    world.Frame(0.1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"first@1"}));
    world.Frame(0.1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"first@1", "from input@2", "from a task@2"}));
    world.RemoveSystem(&early);
}

TEST_F(MainThreadQueueTest, PendingTasksAreDroppedWithTheQueue) {
    bool ran = false;
    {
        MainThreadQueue queue(world);
        queue.Post([&] { ran = true; });
    }
    world.RunFrames(2, 0.1);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zemba
