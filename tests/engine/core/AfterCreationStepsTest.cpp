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

// A creation step that builds a tree of its own, as a pool fills itself.
class Builder : public Component {
public:
    void Awake() override {
        GameObject* made = Instantiate(Prefab{"made", [] {
            GameObject* go = GameObject::Create("made");
            go->AddComponent<Noted>();
            return go;
        }});
        g_calls.push_back(made->GetComponent<Noted>() ? "built" : "not built");
    }
};

TEST(AfterCreationSteps, ATreeBuiltInsideACreationStepDoesNotRunThemBeforeTheRestOfTheBatch) {
    World world;
    g_calls.clear();
    {
        CreationBatch scene;
        GameObject::Create("pools")->AddComponent<Builder>();
        GameObject* car = GameObject::Create("car");
        {
            CreationBatch carBatch;
            car->AddComponent<Noted>();
            World::Current().AfterCreationSteps([] { g_calls.push_back("then"); });
        }
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"awake made", "built", "awake car", "then"}));
}

TEST(AfterCreationSteps, RunsAtOnceOutsideABatch) {
    World world;
    g_calls.clear();
    World::Current().AfterCreationSteps([] { g_calls.push_back("then"); });
    EXPECT_EQ(g_calls, std::vector<std::string>{"then"});
}

}  // namespace
}  // namespace zemba
