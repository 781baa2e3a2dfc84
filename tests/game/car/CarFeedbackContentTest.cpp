// The authored content of a car's look and the arena's pickups: the tuning files load clean, a bad
// value is named with its file and field and falls back, and every template is in the registry under
// its name and builds what its users need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/car/CarEffectTemplates.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/ArenaPickupTuning.h"
#include "game/vehicle/BoostTrigger.h"
#include "game/vehicle/RepairCollectable.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

// Searches every entry logged since the last Debug::Clear, so a test has to clear the log first or
// an older line could satisfy it.
bool Logged(const std::string& part) {
    for (const LogEntry& e : Debug::Entries())
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a loader. A file of the same name left by an earlier run is
// overwritten.
std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path;
}

TEST(CarFeedbackContent, TheAuthoredFilesLoadWithoutAWord) {
    // Clearing first makes the zero counts below speak for these two loads only.
    Debug::Clear();
    const CarFeedbackTuning feedback = CarFeedbackTuning::Load(CarFeedbackTuning::FILE);
    const ArenaPickupTuning pickups = ArenaPickupTuning::Load(ArenaPickupTuning::FILE);
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u);
    EXPECT_EQ(Debug::Count(LogType::Error), 0u);
    // The two limits must differ: an equal pair would leave the cross-fade no span.
    EXPECT_GT(feedback.engineSound.crossfadeLimits.y, feedback.engineSound.crossfadeLimits.x);
    EXPECT_GT(pickups.collectableEjector.ejectThreshold, 0.0f);
}

TEST(CarFeedbackContent, ABadValueIsNamedAndFallsBack) {
    // Three kinds of bad value in one file: limits in the wrong order (18 above 4), a number
    // outside its range, and text where a number belongs. Each field must be reported and replaced
    // by itself, so one bad field does not hide the next.
    const std::filesystem::path feedbackFile = Write("zemba_car_feedback_bad.json", R"({
        "engineSound": {"crossfadeLimits": [18, 4], "maxVolume": 3},
        "wheel": {"maxSidewaysSlip": "wide"}})");
    Debug::Clear();
    const CarFeedbackTuning feedback = CarFeedbackTuning::Load(feedbackFile);
    // The fallback is the value built into the struct, not the one in the authored file, so a
    // default-constructed tuning is the thing to compare with.
    const CarFeedbackTuning defaults;
    EXPECT_EQ(feedback.engineSound.crossfadeLimits, defaults.engineSound.crossfadeLimits);
    EXPECT_EQ(feedback.engineSound.maxVolume, defaults.engineSound.maxVolume);
    EXPECT_EQ(feedback.wheel.maxSidewaysSlip, defaults.wheel.maxSidewaysSlip);
    EXPECT_TRUE(Logged("field 'engineSound.crossfadeLimits' has an upper limit that is not above its lower one"));
    EXPECT_TRUE(Logged("field 'engineSound.maxVolume' is out of range"));
    EXPECT_TRUE(Logged("field 'wheel.maxSidewaysSlip'"));
    // The field messages above do not show that the file is named too, so its name is looked for
    // separately.
    EXPECT_TRUE(Logged(feedbackFile.filename().string()));

    // Zero is the edge of the range: the threshold has to be above it, so 0 itself is refused.
    const std::filesystem::path pickupFile = Write("zemba_pickups_bad.json", R"({"collectableEjector": {"ejectThreshold": 0}})");
    // Cleared again, so that lines left by the first file cannot answer for this one.
    Debug::Clear();
    const ArenaPickupTuning pickups = ArenaPickupTuning::Load(pickupFile);
    EXPECT_EQ(pickups.collectableEjector.ejectThreshold, ArenaPickupTuning{}.collectableEjector.ejectThreshold);
    EXPECT_TRUE(Logged("field 'collectableEjector.ejectThreshold' is out of range"));
    // The checks above are expectations rather than asserts, so a failed one still lets the test
    // reach this point and delete its files.
    std::filesystem::remove(feedbackFile);
    std::filesystem::remove(pickupFile);
}

class CarEffectTemplatesTest : public ::testing::Test {
protected:
    // The world is a member and so exists before this body runs. GoogleTest makes a new fixture
    // for each test, so registration is repeated within one process and has to bear that.
    CarEffectTemplatesTest() { RegisterCarEffectTemplates(); }
    // Builds a registered template one unit above the origin, or gives null when the name is not
    // registered, which the callers check before using it.
    static GameObject* Build(const char* name) {
        const Prefab* p = PrefabRegistry::Find(name);
        return p ? Instantiate(*p, glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0)) : nullptr;
    }
    // Counts the renderers that have something to draw. One without a mesh, or whose mesh has no
    // vertices, does not count, so a result above 0 means visible art and not just a component.
    static int Renderers(const GameObject& root) {
        std::vector<MeshRenderer*> found;
        root.GetComponentsInChildren(found, true);
        int drawn = 0;
        for (const MeshRenderer* r : found) drawn += r->sharedMesh() && r->sharedMesh()->vertexCount() > 0 ? 1 : 0;
        return drawn;
    }
    PhysicsTestWorld w;
};

// The pickup needs two colliders with opposite jobs: a solid box that lands on the arena but
// passes through cars, and a trigger sphere that cars do set off.
TEST_F(CarEffectTemplatesTest, TheRepairPickupLandsOnTheArenaMeetsCarsAndIsDrawnFromItsArt) {
    GameObject* pickup = Build(REPAIR_PICKUP_TEMPLATE);
    ASSERT_NE(pickup, nullptr);
    const CollisionMatrix& m = Physics::collisionMatrix();
    ASSERT_NE(pickup->GetComponent<Rigidbody>(), nullptr);
    const auto* solid = pickup->GetComponent<BoxCollider>();
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->isTrigger());
    // The query answers whether a pair of layers is ignored, so false here means that the two
    // collide.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(pickup->layer(), m.NameToLayer("Environment")));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(pickup->layer(), m.NameToLayer("Car"))) << "never bumps a car";
    const auto* trigger = pickup->GetComponentInChildren<SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    // The trigger's own layer is asked, not the pickup's. The pickup's layer ignores cars, and an
    // object has one layer, so the sphere has to sit on a child with a different layer.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(trigger->gameObject().layer(), m.NameToLayer("Car")));
    const auto* collectable = pickup->GetComponent<RepairCollectable>();
    ASSERT_NE(collectable, nullptr);
    // Compared with the loaded tuning rather than a fixed number, so editing the tuning file does
    // not break the test.
    EXPECT_EQ(collectable->repairRatio, ArenaPickupTuning::Get().repairPickup.repairRatio);
    EXPECT_EQ(collectable->collectionEffect.name, PICKUP_COLLECTION_TEMPLATE);
    ASSERT_TRUE(collectable->mesh);
    EXPECT_GT(Renderers(collectable->mesh->gameObject()), 0);

    // Dropped, it comes to rest on the ground.
    w.Step(150);
    // It was built at height 1, so it must have fallen, and its origin has to come to rest at
    // ground level, give or take 0.05.
    EXPECT_NEAR(pickup->transform().position().y, 0.0f, 0.05f);
}

TEST_F(CarEffectTemplatesTest, TheBoostPadIsATriggerWithItsArtAndSound) {
    GameObject* pad = Build(BOOST_PAD_TEMPLATE);
    ASSERT_NE(pad, nullptr);
    const auto* box = pad->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    const auto* trigger = pad->GetComponent<BoostTrigger>();
    ASSERT_NE(trigger, nullptr);
    // The template must take its boost from the tuning, so the file stays the one place to change
    // it.
    EXPECT_EQ(trigger->boost, ArenaPickupTuning::Get().boostPad.boost);
    EXPECT_NE(trigger->boostSound, nullptr);
    EXPECT_GT(Renderers(*pad), 0);
}

// Three different life cycles are checked here: effects that end by destroying their object, smoke
// that loops but stays silent until started, and a trail that is returned to a pool for reuse.
TEST_F(CarEffectTemplatesTest, EffectsPlayOnceAndRemoveThemselvesSmokeWaitsToBeToldAndTheTrailPools) {
    for (const char* name : {PICKUP_COLLECTION_TEMPLATE, BREAKABLE_EXPLOSION_TEMPLATE}) {
        GameObject* fx = Build(name);
        ASSERT_NE(fx, nullptr) << name;
        // The Ref reads as null once the object is destroyed, while the raw pointer would be left
        // dangling. After the long run only the Ref may be used.
        const Ref<GameObject> alive = fx;
        w.Step();
        ParticleSystem* ps = fx->GetComponent<ParticleSystem>();
        // Wrapping the name in a string compares the text; comparing two char pointers would
        // compare addresses.
        if (std::string(name) == BREAKABLE_EXPLOSION_TEMPLATE) {
            EXPECT_FALSE(ps->isPlaying()) << "it waits for the break";
            ps->Play();
        }
        EXPECT_TRUE(ps->isPlaying()) << name;
        w.Step(150);
        EXPECT_FALSE(alive) << name << " removes itself";
    }
    GameObject* smoke = Build(TIRE_SMOKE_TEMPLATE);
    ASSERT_NE(smoke, nullptr);
    w.Step();
    EXPECT_FALSE(smoke->GetComponent<ParticleSystem>()->isPlaying());
    // Looping and not playing together: the smoke will not stop by itself once started, so whoever
    // uses it has to start and stop it.
    EXPECT_TRUE(smoke->GetComponent<ParticleSystem>()->looping);
    GameObject* trail = Build(SKID_TRAIL_TEMPLATE);
    ASSERT_NE(trail, nullptr);
    EXPECT_NE(trail->GetComponent<TrailRendererPoolable>(), nullptr);
    // The recipe and the registry have to agree on the name, and the pool size has to come from
    // the tuning.
    EXPECT_EQ(SkidTrailRecipe().poolablePrefab.name, SKID_TRAIL_TEMPLATE);
    EXPECT_EQ(SkidTrailRecipe().startingPoolSize, CarFeedbackTuning::Get().skidTrail.poolSize);
}

}  // namespace
}  // namespace zemba
