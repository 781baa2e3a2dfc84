// The engine contract the game leans on: creation order, the frame's phases, destruction and Refs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {
namespace {

// Records the lifecycle calls of Probe components as text, such as "start a", and checks the
// engine by counting entries and comparing their positions. The fixture points g_log at its own
// vector while a test runs, so a probe finds the log without being handed it. Tests build objects
// in the fixture's world, step it by frames of a chosen length, then read the log, a Ref, a
// transform or a tweened value. The closing test needs no fixture and covers systems that join and
// leave the world in the middle of a phase.
std::vector<std::string>* g_log = nullptr;

class Probe : public Component {
public:
    explicit Probe(std::string tag) : tag(std::move(tag)) {}
    void Awake() override {
        log("awake " + tag);
        // Shows whether the tree below was already built when Awake ran; -1 means Awake has not
        // run.
        childCountAtAwake = transform().childCount();
    }
    void OnEnable() override { log("enable " + tag); }
    void Start() override { log("start " + tag); }
    void FixedUpdate() override { log("fixed " + tag); }
    void Update() override { log("update " + tag); }
    void LateUpdate() override { log("late " + tag); }
    void OnDisable() override { log("disable " + tag); }
    void OnDestroy() override { log("destroy " + tag); }
    // The null check lets a probe outlive the log, as happens when the fixture is torn down.
    void log(const std::string& s) { if (g_log) g_log->push_back(s); }
    std::string tag;
    int childCountAtAwake = -1;
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() { g_log = &log; }
    // The vector is declared after world and so is destroyed before it. Clearing the pointer first
    // keeps any callback made during the world's teardown from writing to a dead vector.
    ~LifecycleTest() override { g_log = nullptr; }
    std::size_t Count(const std::string& s) const { return static_cast<std::size_t>(std::count(log.begin(), log.end(), s)); }
    // Gives the first occurrence, so repeats from later frames do not disturb an order check; -1
    // means the entry was never logged.
    long IndexOf(const std::string& s) const {
        auto it = std::find(log.begin(), log.end(), s);
        return it == log.end() ? -1 : static_cast<long>(it - log.begin());
    }
    World world;
    std::vector<std::string> log;
};

// The root has two children, Wheel with Hub below it, and Body. Depth first that reads root,
// child, grandchild, sibling, the order the tests expect from creation steps and lookups.
Prefab TwoLevelPrefab() {
    return Prefab{"Car", [] {
        GameObject* root = GameObject::Create("Car");
        root->AddComponent<Probe>("root");
        GameObject* child = GameObject::Create("Wheel", &root->transform());
        child->AddComponent<Probe>("child");
        GameObject* grandchild = GameObject::Create("Hub", &child->transform());
        grandchild->AddComponent<Probe>("grandchild");
        GameObject::Create("Body", &root->transform())->AddComponent<Probe>("sibling");
        return root;
    }};
}

TEST_F(LifecycleTest, CloningRunsCreationStepsAfterTheWholeTreeExistsInTreeOrder) {
    GameObject* car = Instantiate(TwoLevelPrefab(), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    // A count of 0 here would mean that Awake ran as soon as the component was added, before Wheel
    // and Body were made.
    EXPECT_EQ(car->GetComponent<Probe>()->childCountAtAwake, 2);  // children existed at the root's Awake
    std::vector<std::string> awakes;
    for (auto& s : log)
        if (s.rfind("awake", 0) == 0) awakes.push_back(s);
    EXPECT_EQ(awakes, (std::vector<std::string>{"awake root", "awake child", "awake grandchild", "awake sibling"}));
    EXPECT_EQ(car->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(Count("start root"), 0u);  // not before the next frame
}

TEST_F(LifecycleTest, StartRunsBeforeFirstUpdateAndLateUpdateAfterEveryUpdate) {
    GameObject::Create("A")->AddComponent<Probe>("a");
    GameObject::Create("B")->AddComponent<Probe>("b");
    // 0.02 s is exactly one fixed step, so this one frame logs the fixed, update and late calls.
    world.Frame(0.02);
    EXPECT_LT(IndexOf("start a"), IndexOf("fixed a"));
    // Comparing b's Start with a's Update shows that Start is a phase of its own: every component
    // starts before the first one updates.
    EXPECT_LT(IndexOf("start b"), IndexOf("update a"));
    EXPECT_LT(IndexOf("update b"), IndexOf("late a"));
    EXPECT_EQ(Count("start a"), 1u);
    world.Frame(0.02);
    EXPECT_EQ(Count("start a"), 1u);
    EXPECT_EQ(Count("update a"), 2u);
}

class Spawner : public Component {
public:
    void Update() override {
        // The pointer doubles as a flag, so only one object is made however many frames run.
        if (!spawned) spawned = GameObject::Create("Late")->AddComponent<Probe>("late");
    }
    Probe* spawned = nullptr;
};

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsNextFrame) {
    GameObject::Create("S")->AddComponent<Spawner>();
    // The object appears during this frame's Update phase. Its Awake runs at once, but Start and
    // Update wait for the next frame.
    world.Frame(0.016);
    EXPECT_EQ(Count("awake late"), 1u);
    EXPECT_EQ(Count("start late"), 0u);
    EXPECT_EQ(Count("update late"), 0u);
    world.Frame(0.016);
    EXPECT_EQ(Count("start late"), 1u);
    EXPECT_LT(IndexOf("start late"), IndexOf("update late"));
}

TEST_F(LifecycleTest, InactiveObjectGetsCreationStepButNoFrameCallsUntilActivated) {
    GameObject* go;
    {
        CreationBatch batch;
        go = GameObject::Create("Off");
        // Switched off before the probe is added, so the probe is never on an active object during
        // its creation step.
        go->SetActive(false);
        go->AddComponent<Probe>("off");
    }
    EXPECT_EQ(Count("awake off"), 1u);
    EXPECT_EQ(Count("enable off"), 0u);
    world.RunFrames(3, 0.02);
    EXPECT_EQ(Count("start off"), 0u);
    EXPECT_EQ(Count("update off"), 0u);
    go->SetActive(true);
    // OnEnable comes from SetActive itself, with no frame in between; Start still waits for the
    // next one.
    EXPECT_EQ(Count("enable off"), 1u);
    world.Frame(0.02);
    EXPECT_EQ(Count("start off"), 1u);
    EXPECT_EQ(Count("update off"), 1u);
}

TEST_F(LifecycleTest, DisabledComponentSkipsFrameCalls) {
    Probe* p = GameObject::Create("P")->AddComponent<Probe>("p");
    world.Frame(0.02);
    p->SetEnabled(false);
    EXPECT_EQ(Count("disable p"), 1u);
    world.Frame(0.02);
    // Still the single update from before the component was disabled.
    EXPECT_EQ(Count("update p"), 1u);
    p->SetEnabled(true);
    world.Frame(0.02);
    EXPECT_EQ(Count("update p"), 2u);
}

struct StepCase {
    double frameSeconds;
    int frames;
    int expectedSteps;
};

// Joins the fixture's world and log with the case parameter, so the parameterised test can use the
// same helpers.
class FixedStepCount : public LifecycleTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepCount, FollowsTheAccumulator) {
    GameObject::Create("P")->AddComponent<Probe>("p");
    world.RunFrames(GetParam().frames, GetParam().frameSeconds);
    EXPECT_EQ(static_cast<int>(Count("fixed p")), GetParam().expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedStepCount,
                         ::testing::Values(StepCase{0.02, 10, 10},    // one step a frame
                                           StepCase{0.01, 10, 5},     // every other frame
                                           StepCase{1.0 / 60, 60, 50},  // 1 s at 60 fps = 50 steps
                                           StepCase{0.05, 4, 10},     // 2.5 steps a frame
                                           StepCase{2.0, 1, 10}));    // a stall runs at most 0.2 s

TEST_F(LifecycleTest, DeltaTimeInsideFixedUpdateIsTheFixedStep) {
    struct Reader : Component {
        void FixedUpdate() override { seen = Time::deltaTime(); }
        void Update() override { frame = Time::deltaTime(); }
        float seen = 0, frame = 0;
    };
    Reader* r = GameObject::Create("R")->AddComponent<Reader>();
    // One frame runs the fixed steps first and Update after them, so deltaTime has to read 0.02 in
    // the steps and change to 0.05 within the same frame.
    world.Frame(0.05);
    EXPECT_FLOAT_EQ(r->seen, 0.02f);
    EXPECT_FLOAT_EQ(r->frame, 0.05f);
}

TEST_F(LifecycleTest, TimeScaleZeroStopsPhysicsStepsAndGameTime) {
    GameObject::Create("P")->AddComponent<Probe>("p");
    world.Frame(0.02);
    Time::SetTimeScale(0.0f);
    float before = Time::time();
    world.RunFrames(10, 0.02);
    // The one step comes from the frame before the scale went to zero.
    EXPECT_EQ(Count("fixed p"), 1u);
    EXPECT_FLOAT_EQ(Time::time(), before);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    // Unscaled time counts all eleven frames: 11 * 0.02 = 0.22 s.
    EXPECT_NEAR(Time::unscaledTime(), 0.22f, 1e-5);
    EXPECT_EQ(Count("update p"), 11u);  // frames still run
}

TEST_F(LifecycleTest, DestroyedObjectRefReadsEmptyOnlyAfterTheFrame) {
    GameObject* go = Instantiate(TwoLevelPrefab());
    Ref<GameObject> ref(go);
    // A Ref to a component further down the tree shows that destroying the root reaches its
    // descendants as well.
    Ref<Probe> childProbe(go->transform().GetChild(0)->gameObject().GetComponent<Probe>());
    world.Frame(0.02);
    Object::Destroy(go);
    EXPECT_TRUE(ref);  // still there for the rest of this frame
    // The raw pointer may still be used here, since Destroy only files a request that is carried
    // out as the next frame runs.
    EXPECT_TRUE(go->IsDestroyRequested());
    world.Frame(0.02);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childProbe);  // the subtree went with it
    EXPECT_EQ(Count("destroy root"), 1u);
    EXPECT_EQ(Count("destroy grandchild"), 1u);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyRequestedDuringUpdateStillLetsTheFrameFinish) {
    struct SelfDestroy : Component {
        // The object asks for its own end from inside its callback. It has to stay alive while
        // Update returns, and the Ref reads empty once the frame is over.
        void Update() override { Destroy(&gameObject()); }
        void LateUpdate() override { ++lateCalls; }
        int lateCalls = 0;
    };
    SelfDestroy* s = GameObject::Create("S")->AddComponent<SelfDestroy>();
    Ref<SelfDestroy> ref(s);
    world.Frame(0.02);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    Ref<GameObject> ref(GameObject::Create("Later"));
    Object::Destroy(ref.Get(), 1.0f);
    // 49 frames are 0.98 s, just short of the delay, and two more make 1.02 s. Stepping over the 1
    // s mark keeps rounding in the summed frame times from deciding the result.
    world.RunFrames(49, 0.02);
    EXPECT_TRUE(ref);
    world.RunFrames(2, 0.02);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("G");
    Ref<Probe> p(go->AddComponent<Probe>("p"));
    Object::Destroy(p.Get());
    world.Frame(0.02);
    EXPECT_FALSE(p);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(Count("destroy p"), 1u);
}

TEST_F(LifecycleTest, RefSlotReuseNeverResurrectsAStaleRef) {
    Ref<GameObject> old(GameObject::Create("Old"));
    Object::Destroy(old.Get());
    world.Frame(0.02);
    GameObject* fresh = GameObject::Create("Fresh");
    EXPECT_FALSE(old);
    // A stale Ref keeps its id after its target is gone, so the two ids can be compared: a new
    // object must never answer to the old one.
    EXPECT_NE(old.Id(), fresh->GetInstanceId());
}

TEST_F(LifecycleTest, LookupsFollowHierarchyOrderAndInactiveFlag) {
    GameObject* root = Instantiate(TwoLevelPrefab());
    GameObject& wheel = root->transform().GetChild(0)->gameObject();
    wheel.SetActive(false);
    std::vector<Probe*> active, all;
    root->GetComponentsInChildren(active);
    root->GetComponentsInChildren(all, true);
    // Switching Wheel off hides its own probe and Hub's, which leaves the root's and Body's.
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[1]->tag, "sibling");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1]->tag, "child");
    EXPECT_EQ(all[2]->tag, "grandchild");
    GameObject& hub = wheel.transform().GetChild(0)->gameObject();
    // The search starts at the object itself, so Hub's own probe is found before Wheel's. The flag
    // is needed because Hub is inactive through its parent.
    EXPECT_EQ(hub.GetComponentInParent<Probe>(true)->tag, "grandchild");
    EXPECT_FALSE(hub.activeInHierarchy());
    // An object's own flag is untouched when a parent is switched off; only activeInHierarchy
    // takes the parents into account.
    EXPECT_TRUE(hub.activeSelf());
}

TEST_F(LifecycleTest, SetParentKeepsWorldPoseOrLocalPose) {
    GameObject* a = GameObject::Create("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    GameObject* b = GameObject::Create("B");
    b->transform().SetPosition({10, 0, 5});
    // Keeping the world pose means the local one is worked out anew from the parent's position and
    // turn.
    b->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform().position(), glm::vec3(10, 0, 5)), 0.0f, 1e-5f);
    // A positive yaw turns +z toward +x: the child 5 ahead of the world lands to the parent's left.
    EXPECT_NEAR(glm::distance(b->transform().localPosition(), glm::vec3(-5, 0, 0)), 0.0f, 1e-5f);
    GameObject* c = GameObject::Create("C");
    c->transform().SetLocalPosition({0, 0, 1});
    // Keeping the local pose moves the child in the world: (0, 0, 1) turns to (1, 0, 0) under the
    // parent's yaw and is added to (10, 0, 0).
    c->transform().SetParent(&a->transform(), false);
    EXPECT_NEAR(glm::distance(c->transform().position(), glm::vec3(11, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(a->transform().forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(LifecycleTest, TweensOfADestroyedObjectDieWithItAndOthersRunOnGameTime) {
    struct Fader : Component {
        float alpha = 0;
    };
    Fader* doomed = GameObject::Create("Doomed")->AddComponent<Fader>();
    Fader* kept = GameObject::Create("Kept")->AddComponent<Fader>();
    auto tween = [](Fader* f) {
        // The component is passed as the tween's owner. Both lambdas hold it as a raw pointer, so
        // the tween must end when the component is destroyed.
        return World::Current().tweens().To(f, [f] { return f->alpha; }, [f](float v) { f->alpha = v; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear);
    };
    TweenHandle a = tween(doomed);
    tween(kept);
    world.RunFrames(2, 0.125);
    Object::Destroy(&doomed->gameObject());
    world.RunFrames(2, 0.125);
    EXPECT_FALSE(a.IsActive());
    // Four frames of 0.125 s are half of the 1 s tween, and linear easing from 0 to 1 makes that
    // 0.5.
    EXPECT_NEAR(kept->alpha, 0.5f, 1e-5f);
    Time::SetTimeScale(0);
    world.RunFrames(2, 0.125);
    EXPECT_NEAR(kept->alpha, 0.5f, 1e-5f);  // frozen with game time
}

class Holder : public Clonable<Holder> {
public:
    Ref<GameObject> part;
    Ref<GameObject> outside;
    int value = 0;
    // Cloning calls this on the copy, whose Refs still name the source's objects. Remap swaps a
    // Ref into the cloned tree for its counterpart and returns any other unchanged. A Ref left out
    // here would keep pointing at the source.
    void RemapReferences(const CloneMap& map) override {
        part = map.Remap(part);
        outside = map.Remap(outside);
    }
};

TEST_F(LifecycleTest, CloningALiveObjectRepointsReferencesInsideTheTree) {
    GameObject* outsider = GameObject::Create("Outsider");
    GameObject* src = GameObject::Create("Src");
    GameObject* part = GameObject::Create("Part", &src->transform());
    Holder* h = src->AddComponent<Holder>();
    h->part = part;
    h->outside = outsider;
    h->value = 7;
    GameObject* copy = Instantiate(*src);
    Holder* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->value, 7);
    // The copy's part must be the copy's own child, while the outsider below stays shared by both.
    EXPECT_EQ(hc->part.Get(), &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(hc->outside.Get(), outsider);
    EXPECT_NE(hc->GetInstanceId(), h->GetInstanceId());
}

}  // namespace
}  // namespace zemba

namespace zemba {
namespace {

// A system that removes itself and adds another from inside the input phase: the loop must survive.
struct SelfRemovingSystem : FrameSystem {
    World* world = nullptr;
    FrameSystem* other = nullptr;
    int inputs = 0;
    void Input() override {
        ++inputs;
        // Both calls change the world's list of systems while the world is walking through it.
        world->RemoveSystem(this);
        world->AddSystem(other);
    }
};
struct CountingSystem : FrameSystem {
    int inputs = 0;
    void Input() override { ++inputs; }
};

TEST(FrameSystems, MayJoinAndLeaveDuringAPhase) {
    // Declared first and so destroyed last: the world outlives the two systems it holds pointers
    // to.
    World world;
    CountingSystem counter;
    SelfRemovingSystem leaver;
    leaver.world = &world;
    leaver.other = &counter;
    world.AddSystem(&leaver);
    world.RunFrames(3, 0.02);
    EXPECT_EQ(leaver.inputs, 1);
    EXPECT_EQ(counter.inputs, 3);  // joined during frame 1's input phase, ran in it and after
    // The counter is still registered, unlike the leaver, and is destroyed before the world, so it
    // is taken out first to leave no dangling pointer.
    world.RemoveSystem(&counter);
}

}  // namespace
}  // namespace zemba
