// Cameras: the screen conventions the game's placement code relies on (pixels, origin bottom-left,
// z = view depth, negative behind), the OpenGL clip space a back end draws with, and the main camera.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace zemba {
namespace {

// The screen centre is (400, 300) and the aspect 4/3; the expected pixels below follow from these.
constexpr float W = 800.0f;
constexpr float H = 600.0f;

// The camera stands at z = -10 and looks along +z, so a point's depth is its z plus 10. A field of
// view of 90 degrees makes the visible half height equal to the depth, which keeps the expected
// values easy to work out by hand.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        Screen::SetSize(static_cast<int>(W), static_cast<int>(H));
        GameObject* go = GameObject::Create("Cam");
        go->transform().SetPosition({0.0f, 0.0f, -10.0f});
        cam = go->AddComponent<Camera>();
        cam->fieldOfView = 90.0f;
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 100.0f;
    }
    World world;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, PointOnTheOpticalAxisMapsToTheScreenCentreWithItsDepth) {
    const glm::vec3 s = cam->WorldToScreenPoint({0.0f, 0.0f, 5.0f});
    EXPECT_NEAR(s.x, W / 2, 1e-3);
    EXPECT_NEAR(s.y, H / 2, 1e-3);
    // The depth is measured from the camera and not from the world origin: 5 - (-10) = 15.
    EXPECT_NEAR(s.z, 15.0f, 1e-4);
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepthAndMirroredRawProjection) {
    // Depth is -20 + 10 = -10, and dividing by it flips both signs: x = 400 + 400 * (2 / -10) /
    // (4/3) = 340 and y = 300 + 300 * (1 / -10) = 270.
    const glm::vec3 s = cam->WorldToScreenPoint({2.0f, 1.0f, -20.0f});
    EXPECT_NEAR(s.z, -10.0f, 1e-4);
    // The raw projection goes through the centre: a point up-right behind lands down-left of centre.
    EXPECT_LT(s.x, W / 2);
    EXPECT_LT(s.y, H / 2);
}

struct DirectionCase {
    const char* name;
    glm::vec3 offset;  // from the world origin, on the axis 10 units ahead
    int sx;            // expected sign of (screen x - centre)
    int sy;
};

// Inheriting from the fixture as well as the parameter interface gives each case its own freshly
// placed camera.
class CameraDirection : public CameraTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(CameraDirection, WorldAxesMapToScreenAxes) {
    const DirectionCase& c = GetParam();
    const glm::vec3 s = cam->WorldToScreenPoint(glm::vec3(0.0f, 0.0f, 0.0f) + c.offset);
    // Offsets under a thousandth of a pixel count as zero, so float noise at the centre is not
    // taken for a direction. A real step is far larger: one unit sideways or up at depth 10 moves
    // the point 30 pixels.
    auto sign = [](float v) { return std::fabs(v) < 1e-3f ? 0 : (v > 0 ? 1 : -1); };
    EXPECT_EQ(sign(s.x - W / 2), c.sx) << c.name;
    EXPECT_EQ(sign(s.y - H / 2), c.sy) << c.name;
}

// The "farther" case moves along the optical axis, so neither screen coordinate may change. The
// last argument makes the case names part of the test names.
INSTANTIATE_TEST_SUITE_P(Axes, CameraDirection,
                         ::testing::Values(DirectionCase{"right", {1, 0, 0}, 1, 0}, DirectionCase{"left", {-1, 0, 0}, -1, 0},
                                           DirectionCase{"up", {0, 1, 0}, 0, 1}, DirectionCase{"down", {0, -1, 0}, 0, -1},
                                           DirectionCase{"farther", {0, 0, 5}, 0, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CameraTest, FrustumEdgeLandsOnTheScreenEdge) {
    // fov 90: at depth d the half height is d; the half width is d * aspect.
    const float d = 10.0f, aspect = W / H;
    // The point has z = 0 and so depth 10: half the height is 10 and half the width 13.33, which
    // puts it exactly on the corner (800, 600).
    const glm::vec3 topRight = cam->WorldToScreenPoint({d * aspect, d, 0.0f});
    EXPECT_NEAR(topRight.x, W, 1e-2);
    EXPECT_NEAR(topRight.y, H, 1e-2);
    const glm::vec3 bottomLeft = cam->WorldToScreenPoint({-d * aspect, -d, 0.0f});
    EXPECT_NEAR(bottomLeft.x, 0.0f, 1e-2);
    EXPECT_NEAR(bottomLeft.y, 0.0f, 1e-2);
}

struct PoseCase {
    const char* name;
    glm::vec3 position;
    glm::vec3 eulerDegrees;  // pitch about x, yaw about y, roll about z
    bool orthographic;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(CameraRoundTrip, ScreenToWorldToScreenIsIdentity) {
    const PoseCase& c = GetParam();
    cam->transform().SetPosition(c.position);
    // The angles are written in degrees for reading, while glm builds the quaternion from radians.
    cam->transform().SetRotation(glm::quat(glm::radians(c.eulerDegrees)));
    cam->orthographic = c.orthographic;
    // Besides ordinary points the list holds two opposite screen corners, a point right on the
    // near plane at 0.5 and one outside the screen, since the mapping must invert there too.
    const glm::vec3 points[] = {{0, 0, 1}, {W, H, 50}, {123.5f, 456.25f, 7}, {W / 2, H / 2, 0.5f}, {-40, 700, 3}};
    for (const glm::vec3& p : points) {
        const glm::vec3 world = cam->ScreenToWorldPoint(p);
        const glm::vec3 back = cam->WorldToScreenPoint(world);
        // Pixels get a wider tolerance than depth because small world errors are magnified close
        // to the camera: at depth 0.5 a pixel covers only about 0.0017 units.
        EXPECT_NEAR(back.x, p.x, 2e-2) << c.name;
        EXPECT_NEAR(back.y, p.y, 2e-2) << c.name;
        EXPECT_NEAR(back.z, p.z, 1e-3) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(PoseCase{"axis", {0, 0, -10}, {0, 0, 0}, false},
                                           PoseCase{"yawPitchRoll", {3, 4, 5}, {20, -35, 10}, false},
                                           PoseCase{"lookingBack", {0, 2, 0}, {0, 180, 0}, false},
                                           PoseCase{"ortho", {1, 1, 1}, {30, 45, 0}, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CameraTest, PositiveYawTurnsTheViewTowardPlusX) {
    // A turn of +90 degrees about y carries the view direction from +z to +x, so the point five
    // units along x from the camera is now straight ahead at depth 5.
    cam->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 s = cam->WorldToScreenPoint({5.0f, 0.0f, -10.0f});
    EXPECT_NEAR(s.x, W / 2, 1e-3);
    EXPECT_NEAR(s.z, 5.0f, 1e-4);
}

TEST_F(CameraTest, ProjectionUsesOpenGlClipDepth) {
    const glm::mat4 vp = cam->viewProjectionMatrix();
    // Projects a point on the optical axis at the given depth and divides by w. OpenGL clip space
    // runs from -1 at the near plane to 1 at the far plane, so a 0 to 1 depth range would fail on
    // the near plane.
    auto ndcZ = [&](float depth) {
        const glm::vec4 clip = vp * glm::vec4(0.0f, 0.0f, -10.0f + depth, 1.0f);
        EXPECT_NEAR(clip.w, depth, 1e-4);  // w is the view depth
        return clip.z / clip.w;
    };
    EXPECT_NEAR(ndcZ(cam->nearClipPlane), -1.0f, 1e-4);
    EXPECT_NEAR(ndcZ(cam->farClipPlane), 1.0f, 1e-3);
}

TEST_F(CameraTest, RayThroughAPixelPassesThroughThePointSeenThere) {
    cam->transform().SetRotation(glm::quat(glm::radians(glm::vec3(10, 25, 0))));
    const glm::vec3 target(2.0f, -1.0f, 6.0f);
    const glm::vec3 s = cam->WorldToScreenPoint(target);
    const Ray ray = cam->ScreenPointToRay(s.x, s.y);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5);
    const glm::vec3 toTarget = target - ray.origin;
    // The projection of the target onto the unit direction gives the nearest point on the ray. If
    // that point is the target itself, the ray passes through it.
    const float along = glm::dot(toTarget, ray.direction);
    EXPECT_NEAR(glm::length(ray.GetPoint(along) - target), 0.0f, 1e-3);
    // The origin lies on the near plane.
    EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-4);
}

TEST_F(CameraTest, MainIsTheSlotThenTheFirstTaggedEnabledCamera) {
    // The fixture's camera is enabled but not tagged, so it does not count as the main camera by
    // itself.
    EXPECT_EQ(Camera::main(), nullptr);  // nothing tagged, nothing in the slot
    Camera* tagged = GameObject::Create("Tagged")->AddComponent<Camera>();
    tagged->isMainCamera = true;
    EXPECT_EQ(Camera::main(), tagged);
    Camera::SetMain(cam);
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), tagged);  // a disabled slot camera falls back
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The camera is enabled again first, so that the empty result below comes from its destruction
    // and not from its being disabled.
    cam->SetEnabled(true);
    Object::Destroy(&cam->gameObject());
    world.Frame(0.02);
    EXPECT_EQ(Camera::main(), nullptr);  // a destroyed slot camera reads empty
    // The slot is static and would otherwise carry over into later tests.
    Camera::SetMain(nullptr);
}

}  // namespace
}  // namespace zemba
