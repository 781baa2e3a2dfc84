// A builder's last word on a tree: it runs once every component built in the batch has run its
// creation step (the outermost batch, as a scene build is), or at once outside a batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

std::vector<std::string> g_calls;

class Noted : public Component {
public:
    void Awake() override { g_calls.push_back("awake " + gameObject().name()); }
};

TEST(AfterCreationSteps, RunsAfterTheLastCreationStepOfTheOutermostBatch) {
    World world;
    g_calls.clear();
    {
        CreationBatch scene;
        GameObject* root = GameObject::Create("root");
        {
            CreationBatch car;
            root->AddComponent<Noted>();
            World::Current().AfterCreationSteps([] { g_calls.push_back("then"); });
        }
        EXPECT_TRUE(g_calls.empty()) << "nothing runs while the scene is still being built";
        GameObject::Create("child", &root->transform())->AddComponent<Noted>();
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"awake root", "awake child", "then"}));
}

// What a pool does when the scene's creation steps reach it: builds its objects, each in a batch of its own.
class Filler : public Component {
public:
    void Awake() override {
        g_calls.push_back("awake " + gameObject().name());
        CreationBatch piece;
        GameObject::Create("piece")->AddComponent<Noted>();
    }
};

TEST(AfterCreationSteps, ABatchOpenedByACreationStepLeavesThemToTheOutermostBatch) {
    World world;
    g_calls.clear();
    {
        CreationBatch scene;
        GameObject::Create("pools")->AddComponent<Filler>();
        GameObject* car = GameObject::Create("car");
        car->AddComponent<Noted>();
        World::Current().AfterCreationSteps([] { g_calls.push_back("then"); });
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"awake pools", "awake piece", "awake car", "then"}));
}

TEST(AfterCreationSteps, RunsAtOnceOutsideABatch) {
    World world;
    g_calls.clear();
    World::Current().AfterCreationSteps([] { g_calls.push_back("then"); });
    EXPECT_EQ(g_calls, std::vector<std::string>{"then"});
}

}  // namespace
}  // namespace zemba
