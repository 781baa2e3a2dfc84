// The virtual-camera rig: the main camera follows the highest-priority live virtual camera, blends
// to a new one from wherever it stands (also in the middle of another blend), and cuts to its first.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Ease.h"

namespace zemba {
namespace {

// Fifty frames of this length make up the 1 s blend set in the fixture.
constexpr double DT = 0.02;

// The main camera and its brain sit on one object. Tests never move the camera themselves: they
// create shots, change priorities, run frames and read where the brain has put the camera.
class CameraRigTest : public ::testing::Test {
protected:
    CameraRigTest() {
        GameObject* go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
        brain->defaultBlend = {CameraBlendDefinition::Style::EaseInOut, 1.0f};
    }
    // Each shot is enabled as it is created, so the order of the calls decides ties in priority.
    VirtualCamera* Shot(const char* name, glm::vec3 position, int priority, float fov = 60.0f) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->fieldOfView = fov;
        return v;
    }
    glm::vec3 Position() const { return camera->transform().position(); }
    void Frames(int n) { world.RunFrames(n, DT); }

    World world;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, TheHighestPriorityWinsAndTiesGoToTheOneEnabledLast) {
    VirtualCamera* a = Shot("A", {0, 0, 0}, 10);
    VirtualCamera* b = Shot("B", {5, 0, 0}, 5);
    EXPECT_EQ(VirtualCamera::Live(), a);
    b->priority = 11;
    EXPECT_EQ(VirtualCamera::Live(), b);
    a->priority = 11;
    EXPECT_EQ(VirtualCamera::Live(), b) << "equal priority: the later one";
    // Deactivating and reactivating moves a shot to the end of the enabling order, which is why B
    // wins the tie again below.
    b->gameObject().SetActive(false);
    EXPECT_EQ(VirtualCamera::Live(), a);
    b->gameObject().SetActive(true);
    EXPECT_EQ(VirtualCamera::Live(), b) << "re-enabled, it is the later one again";
    Object::Destroy(&b->gameObject());
    Object::Destroy(&a->gameObject());
    // Destruction is followed by one frame before the check, so that it has taken effect by then.
    Frames(1);
    EXPECT_EQ(VirtualCamera::Live(), nullptr);
}

TEST_F(CameraRigTest, TheFirstShotIsCutToAndAPriorityChangeBlendsWithTheEase) {
    VirtualCamera* a = Shot("A", {0, 0, 0}, 10, 40.0f);
    VirtualCamera* b = Shot("B", {10, 0, 0}, 0, 80.0f);
    // The first frame gives the brain its first shot, which it takes over at once: position and
    // lens are already those of A, with no blend running.
    Frames(1);
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0)) << "no blend from wherever the camera was made";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_FALSE(brain->isBlending());

    b->priority = 99;
    a->priority = 0;
    // Table of the blend's progress: an in-out curve over 1 s, position and lens together.
    for (int frame = 1; frame <= 50; ++frame) {
        Frames(1);
        const float t = static_cast<float>(frame * DT);
        // With a 1 s blend the elapsed time is also the progress. At frame 25, t is 0.5 and k is
        // 0.5, so x is 5 and the field of view 60.
        const float k = Evaluate(Ease::InOutCubic, t);
        ASSERT_NEAR(Position().x, 10.0f * k, 1e-3f) << "at " << t << " s";
        ASSERT_NEAR(camera->fieldOfView, 40.0f + 40.0f * k, 1e-3f) << "at " << t << " s";
        // Frame 50 lands on the end of the blend, where rounding of the summed time could tip it
        // either way, so the blending flag is checked only before it and after the extra frame
        // that follows.
        if (frame < 50) {
            ASSERT_TRUE(brain->isBlending()) << "at " << t << " s";
        }
    }
    Frames(1);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    // The shot itself moves here without a change of priority, so the camera must follow within
    // one frame and not start another blend.
    b->transform().SetPosition({10, 5, 0});
    Frames(1);
    EXPECT_EQ(Position(), glm::vec3(10, 5, 0)) << "once arrived, the camera follows its shot";
}

TEST_F(CameraRigTest, ASwitchInTheMiddleOfABlendStartsFromWhereTheViewIs) {
    VirtualCamera* a = Shot("A", {0, 0, 0}, 10);
    VirtualCamera* b = Shot("B", {10, 0, 0}, 0);
    VirtualCamera* c = Shot("C", {0, 10, 0}, 0);
    Frames(1);
    b->priority = 99;
    Frames(25);  // half way
    const glm::vec3 midway = Position();
    ASSERT_NEAR(midway.x, 5.0f, 0.01f);
    c->priority = 100;
    Frames(1);
    // One frame into the new blend k is 4 * 0.02^3 = 0.000032, so the view has barely left the
    // midway point: x stays near 5 and y is about 0.0003. Restarting from A would give x = 0, and
    // finishing the old blend first would give more than 5.
    const float k = Evaluate(Ease::InOutCubic, static_cast<float>(DT));
    EXPECT_NEAR(Position().x, midway.x * (1.0f - k), 1e-3f) << "no jump back to A or on to B";
    EXPECT_NEAR(Position().y, 10.0f * k, 1e-3f);
    // With the frame above this makes 51 frames since the switch, one more than the blend needs,
    // so the position can be compared exactly.
    Frames(50);
    EXPECT_EQ(Position(), glm::vec3(0, 10, 0));
    (void)a;
}

TEST_F(CameraRigTest, ACutBlendJumpsAndWithoutLiveShotsTheCameraStaysPut) {
    brain->defaultBlend.style = CameraBlendDefinition::Style::Cut;
    VirtualCamera* a = Shot("A", {0, 0, 0}, 10);
    VirtualCamera* b = Shot("B", {10, 0, 0}, 0);
    Frames(1);
    b->priority = 20;
    Frames(1);
    EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
    // With both shots inactive the brain reports no active camera, but the main camera keeps the
    // last position it was given.
    a->gameObject().SetActive(false);
    b->gameObject().SetActive(false);
    Frames(3);
    EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
}

TEST_F(CameraRigTest, ARealTimeBrainKeepsBlendingWhileTheGameIsFrozen) {
    brain->ignoreTimeScale = true;
    Shot("A", {0, 0, 0}, 10);
    VirtualCamera* b = Shot("B", {10, 0, 0}, 0);
    Frames(1);
    Time::SetTimeScale(0.0f);
    b->priority = 99;
    // Sixty frames are 1.2 s of real time, enough for the 1 s blend, while scaled time stands
    // still. A brain running on scaled time would remain at A.
    Frames(60);
    // The time scale is set through a static call, so it is put back to 1 for whatever runs next.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
}

}  // namespace
}  // namespace zemba
