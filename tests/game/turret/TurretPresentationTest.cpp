// What makes a turret visible: the poser's easing and fire permission, the reactors on each shot, the
// clip indicator and the range circle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CameraManager.h"
#include "game/turret/TurretArea.h"
#include "game/turret/TurretIndicator.h"
#include "game/turret/TurretPoser.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "game/turret/TurretReactors.h"
#include "tests/game/turret/TurretTestWorld.h"

namespace zemba {
namespace {

using test::TestTarget;
using test::TurretTestWorld;

// ---- poser ----

// A bare poser: base under the poser's object, body 0.5 above the base.
struct BarePoser {
    TurretPoser* poser = nullptr;
    Transform* base = nullptr;
    Transform* body = nullptr;
    explicit BarePoser(float smoothing) {
        // The batch lasts to the end of the constructor, so the poser's pivots and smoothing are
        // set before it closes.
        CreationBatch batch;
        GameObject* root = GameObject::Create("Poser");
        poser = root->AddComponent<TurretPoser>();
        base = &GameObject::Create("Base", &root->transform())->transform();
        body = &GameObject::Create("Body", base)->transform();
        body->SetLocalPosition({0, 0.5f, 0});
        poser->turretBase = base;
        poser->turretBody = body;
        poser->baseRotation.smoothing = smoothing;
        poser->bodyRotation.smoothing = smoothing;
    }
};

// LookAt is called once and the target then holds over the frames. From 90 degrees the rest goes
// 81, 72.9 and so on, down to about 10.9 after 20 frames.
TEST(TurretPoserTest, EasesTheBaseTowardItsAimByTheSmoothedFractionOfWhatIsLeftEachFrame) {
    World world;
    BarePoser p(5.0f);  // 5 per second x 0.02 s: a tenth of the remaining turn per frame
    p.poser->LookAt({10, 0, 0});
    for (int frame = 1; frame <= 20; ++frame) {
        world.Frame(0.02);
        const float left = Math::Angle(p.base->localRotation(), Math::AngleAxis(90.0f, Math::WORLD_UP));
        EXPECT_NEAR(left, 90.0f * std::pow(0.9f, static_cast<float>(frame)), 1e-2f) << "frame " << frame;
    }
}

TEST(TurretPoserTest, TheBaseOnlyTurnsTheBodyOnlyTiltsAndTogetherTheyFaceTheAim) {
    World world;
    // 1000 per second times 0.02 s is far more than the whole turn, so a single frame lands on the
    // target and the pose can be checked without waiting for the easing.
    BarePoser p(1000.0f);
    const glm::vec3 aim{3.0f, 4.5f, -4.0f};  // up, right and behind
    p.poser->LookAt(aim);
    // The body's tilt is worked out before the base has turned: it must still be a pure pitch.
    const glm::vec3 bodyAxis = glm::axis(p.poser->bodyRotation.targetValue);
    // The axis may come out as +x or -x depending on the tilt's direction, hence the absolute
    // value.
    EXPECT_NEAR(std::abs(bodyAxis.x), 1.0f, 1e-5f) << "a pitch, not the half turn toward a target behind";
    world.Frame(0.02);
    EXPECT_NEAR(std::abs(glm::axis(p.base->localRotation()).y), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::axis(p.body->localRotation()).x), 1.0f, 1e-5f);
    // Measured from the body, not from the base: the body sits 0.5 up, so the direction is (3, 4,
    // -4). It stands on the base's turning axis, so the yaw does not move it.
    const glm::vec3 toAim = glm::normalize(aim - p.body->position());
    EXPECT_GT(glm::dot(p.body->forward(), toAim), 0.99999f);

    p.poser->ResetPose();
    // ResetPose only sets the target; a frame has to run before the transforms follow.
    world.Frame(0.02);
    EXPECT_LT(Math::Angle(p.base->localRotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
    EXPECT_LT(Math::Angle(p.body->localRotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
}

TEST(TurretPoserTest, MayFireWithinTenDegreesOfItsYawWhateverItsPitch) {
    World world;
    BarePoser p(0.0f);
    struct Case {
        float yawApart, pitchApart;
        bool mayFire;
    };
    // The cases sit close on both sides of the ten degree limit, to the left and to the right.
    // Those with a pitch of 80 or 45 degrees show that the tilt has no say.
    for (const Case c : {Case{0.0f, 0.0f, true}, Case{9.9f, 0.0f, true}, Case{10.1f, 0.0f, false}, Case{0.0f, 80.0f, true},
                         Case{-9.9f, 45.0f, true}, Case{-10.1f, 0.0f, false}, Case{170.0f, 0.0f, false}}) {
        // Starting from 30 degrees makes sure that the difference between current and target
        // counts, not the target's own angle: 39.9 may fire and 40.1 may not. No frame runs, so
        // the values stay as set.
        p.poser->baseRotation.currentValue = Math::AngleAxis(30.0f, Math::WORLD_UP);
        p.poser->baseRotation.targetValue = Math::AngleAxis(30.0f + c.yawApart, Math::WORLD_UP);
        p.poser->bodyRotation.currentValue = glm::quat(1, 0, 0, 0);
        p.poser->bodyRotation.targetValue = Math::AngleAxis(c.pitchApart, Math::WORLD_RIGHT);
        EXPECT_EQ(p.poser->LookingAtTarget(), c.mayFire) << c.yawApart << " degrees of yaw, " << c.pitchApart << " of pitch";
    }
}

// ---- reactors ----

class TurretReactorsTest : public ::testing::Test {
protected:
    TurretTestWorld w;
    TestTarget shooter;
    std::vector<TurretProjectilePoolable*> shots;

    // GoogleTest runs this before each test body, so the rig and configurations are ready before
    // Shooter builds a turret from them.
    void SetUp() override {
        TurretModel rockets;
        rockets.type = TurretType::RocketLauncher;
        rockets.bodyPivot = {0, 0.8f, 0};
        // The three muzzles lie at least half a unit apart, so a launch position can be matched to
        // just one of them.
        rockets.muzzles = {{-0.3f, 1.0f, 0.9f}, {0.3f, 1.0f, 0.9f}, {0.0f, 0.6f, 0.9f}};
        rockets.recoil = {0, 0, -0.2f};
        TurretModel minigun;
        minigun.type = TurretType::Minigun;
        minigun.hasBarrel = true;
        minigun.barrelPivot = {0, 0.7f, 0.5f};
        minigun.muzzles = {{0, 0.7f, 1.8f}};
        minigun.barrelSpin = 900.0f;
        // Replaces the rig's own list. A type that is not listed still gets a model, and the flash
        // test below relies on that for the Sniper.
        w.rig.turretModels = {rockets, minigun};
        w.rig.recoilSmoothing = 10.0f;
        w.rig.spinSmoothing = 3.0f;
        // A clip of 100 is more than any of these tests fires, so no reload breaks the rhythm.
        w.Config(TurretType::RocketLauncher).parameters = {100, 0.2f, 1.0f};
        w.Config(TurretType::Minigun).parameters = {100, 0.2f, 1.0f};
    }
    // Has to be called before Part or StepUntilShots, which use the shooter and the shots it
    // records.
    void Shooter(TurretType type) {
        shooter = w.MakeShooter({0, 0, 0}, type);
        shooter.turret->ProjectileLaunchedEvent.Add([this](TurretController*, TurretProjectilePoolable* p) { shots.push_back(p); });
    }
    Transform* Part(TurretType type, std::initializer_list<const char*> path) const {
        Transform* t = shooter.turret->transform().Find(PartTypeName(type));
        // Once a name is not found the pointer stays null for the rest of the path, so callers
        // check the result before using it.
        for (const char* name : path) t = t ? t->Find(name) : nullptr;
        return t;
    }
    // Stops after 500 frames, or 10 s, if the shots do not come. A failed ASSERT leaves only this
    // helper, so the calling test carries on after it.
    void StepUntilShots(std::size_t count) {
        for (int i = 0; i < 500 && shots.size() < count; ++i) w.Step(1);
        ASSERT_EQ(shots.size(), count);
    }
};

TEST_F(TurretReactorsTest, ShotsLeaveFromTheBarrelTipsInTurn) {
    Shooter(TurretType::RocketLauncher);
    w.MakeCar({0, 1.8f, 15}, 1e9f);
    Transform* tips = Part(TurretType::RocketLauncher, {"Base", "Body", "Recoil", "Tips"});
    ASSERT_NE(tips, nullptr);
    std::vector<int> fromTip;
    // The tips are compared inside the handler, at the moment of launch; later in the frame the
    // recoil moves them and the positions would no longer match.
    shooter.turret->ProjectileLaunchedEvent.Add([&](TurretController*, TurretProjectilePoolable* p) {
        const glm::vec3 launched = p->transform().position();
        for (int i = 0; i < 3; ++i)
            if (glm::length(tips->GetChild(i)->position() - launched) < 1e-4f) fromTip.push_back(i);
    });
    StepUntilShots(7);
    // Seven shots are two full rounds of three and one more, which shows the order wrapping round
    // to the first tip twice.
    EXPECT_EQ(fromTip, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(TurretReactorsTest, RecoilKicksTheBodyBackAndEasesItHome) {
    Shooter(TurretType::RocketLauncher);
    Transform* kick = Part(TurretType::RocketLauncher, {"Base", "Body", "Recoil"});
    ASSERT_NE(kick, nullptr);
    const glm::vec3 rest = kick->localPosition();
    TestTarget target = w.MakeCar({0, 1.8f, 15}, 1e9f);
    StepUntilShots(1);
    // A second shot would kick the body back again, and the loop below, which lets the distance
    // only shrink, would fail.
    target.Kill();  // one shot only
    EXPECT_NEAR(glm::length(kick->localPosition() - glm::vec3(0, 0, -0.2f)), 0.0f, 1e-5f) << "snapped back in the shot's frame";
    float previous = glm::length(kick->localPosition() - rest);
    for (int i = 0; i < 50; ++i) {
        w.Step(1);
        const float now = glm::length(kick->localPosition() - rest);
        // The distance may never grow, so the easing must not overshoot the rest position and
        // swing back.
        EXPECT_LE(now, previous);
        previous = now;
    }
    EXPECT_LT(previous, 0.002f);
}

TEST_F(TurretReactorsTest, AShotSpinsTheBarrelUpAndItSpinsDownBetweenShots) {
    Shooter(TurretType::Minigun);
    Transform* barrel = Part(TurretType::Minigun, {"Base", "Body", "Recoil", "Barrel"});
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(barrel->gameObject().GetComponent<RotaryReactor>(), nullptr);
    TestTarget target = w.MakeCar({0, 1.7f, 15}, 1e9f);
    glm::quat before{1, 0, 0, 0};
    // Saved when the shot leaves, before this frame's spin is applied. What the barrel has turned
    // by the end of the step is then one frame's worth: 900 * 0.02 = 18 degrees.
    shooter.turret->ProjectileLaunchedEvent.Add([&](TurretController*, TurretProjectilePoolable*) { before = barrel->localRotation(); });
    StepUntilShots(1);
    target.Kill();
    EXPECT_NEAR(Math::Angle(before, barrel->localRotation()), 900.0f * 0.02f, 1e-2f) << "full speed in the shot's frame";
    // Multiplying by the inverse of the earlier rotation leaves the turn as seen by the barrel
    // itself, whose axis has to be its own z in either direction.
    EXPECT_NEAR(std::abs(glm::axis(glm::inverse(before) * barrel->localRotation()).z), 1.0f, 1e-4f) << "about its own z";
    w.Seconds(4.0f);
    const glm::quat late = barrel->localRotation();
    w.Step(1);
    // Measures the speed as the turn made in one frame: less than 0.05 degrees, against 18 at full
    // spin.
    EXPECT_LT(Math::Angle(late, barrel->localRotation()), 0.05f) << "spun down";
}

TEST_F(TurretReactorsTest, AShotFlashesAndSoundsOnlyOnTheModelInUse) {
    Shooter(TurretType::Minigun);
    auto effectOf = [&](TurretType type) {
        std::vector<ShootEffectReactor*> r;
        // The search includes inactive objects because the Sniper's model is hidden, and at throws
        // if a model has no such reactor.
        shooter.turret->transform().Find(PartTypeName(type))->gameObject().GetComponentsInChildren(r, true);
        return r.at(0);
    };
    ShootEffectReactor* used = effectOf(TurretType::Minigun);
    ShootEffectReactor* hidden = effectOf(TurretType::Sniper);
    w.MakeCar({0, 1.7f, 15}, 1e9f);
    StepUntilShots(1);
    EXPECT_TRUE(used->shootEffect->isPlaying());
    EXPECT_TRUE(used->gameObject().GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(hidden->shootEffect->isPlaying());
    EXPECT_FALSE(hidden->gameObject().GetComponent<AudioSource>()->isPlaying());
}

// ---- indicator ----

TEST(TurretIndicatorTest, CountsTheClipShowsTheReloadRingUntilItIsFullAndFacesTheCamera) {
    TurretTestWorld w;
    w.Config(TurretType::MachineGun).parameters = {12, 0.05f, 1.0f};
    w.rig.reloadCooldown = 0.6f;
    GameObject* camObject = GameObject::Create("Camera");
    camObject->transform().SetPositionAndRotation({5, 8, -6}, Math::EulerToQuat({35.0f, -20.0f, 0.0f}));
    auto* cam = camObject->AddComponent<Camera>();
    // The camera and its manager are in place before the shooter is made, so the indicator has a
    // camera from its first frame.
    GameObject::Create("Cameras")->AddComponent<CameraManager>()->mainCam = cam;

    TestTarget shooter = w.MakeShooter({0, 0, 0});
    auto* indicator = shooter.turret->GetComponentInChildren<TurretIndicator>();
    ASSERT_NE(indicator, nullptr);
    Image* ring = indicator->fillImage.Get();
    RichTextLabel* counter = indicator->bulletCounter.Get();
    w.Step(1);
    EXPECT_EQ(counter->text(), "12/12");
    EXPECT_FALSE(ring->enabled());
    // Facing the camera means taking over its rotation, not pointing at its position, so the two
    // rotations have to be equal.
    EXPECT_LT(Math::Angle(indicator->transform().rotation(), camObject->transform().rotation()), 1e-3f);

    TestTarget target = w.MakeCar({0, 1.7f, 12}, 1e9f);
    float reloadStart = -1.0f;
    shooter.turret->ReloadStartedEvent.Add([&](TurretController*, float at) { reloadStart = at; });
    for (int i = 0; i < 200 && reloadStart < 0.0f; ++i) w.Step(1);
    ASSERT_GE(reloadStart, 0.0f);
    // With the target gone nothing is fired after the reload, so the counter can be read as 12/12
    // at the end.
    target.Kill();
    EXPECT_EQ(counter->text(), "0/12");
    EXPECT_TRUE(ring->enabled());
    w.Seconds(0.3f);
    EXPECT_EQ(counter->text(), "0/12") << "still reloading";
    // The fill is the share of the cooldown that has passed since the time given by the event; 0.3
    // s into 0.6 s it is about one half.
    EXPECT_NEAR(ring->fillAmount(), (Time::time() - reloadStart) / 0.6f, 1e-4f);
    EXPECT_TRUE(ring->enabled());
    // Brings the wait to about 0.7 s, past the cooldown of 0.6.
    w.Seconds(0.4f);
    EXPECT_EQ(counter->text(), "12/12");
    EXPECT_FALSE(ring->enabled()) << "hidden once the fill passed 1";
}

// ---- range circle ----

TEST(TurretAreaTest, LiesFlatOnTheGroundUnderTheCarScaledToTheRangeAndHidesWithTheWreck) {
    TurretTestWorld w;
    w.Wall({0, -0.5f, 0}, {100, 1, 100});  // the ground, top at 0
    // Built on a car already standing askew, which then turns further.
    TestTarget car = w.MakeCar({4, 2.0f, -3});
    // Turned before the turret is added, so the circle is built under a tilted car and must not
    // keep that tilt.
    car.root->transform().SetRotation(Math::EulerToQuat({10.0f, 70.0f, -5.0f}));
    {
        CreationBatch batch;
        car.turret = AddTurret(*car.root, w.rig, w.database, "TestCar");
    }
    car.turret->Initialize(ChassisType::ChassisA, TurretType::MachineGun, 1.0f);
    auto* area = car.turret->GetComponent<TurretArea>();
    ASSERT_NE(area, nullptr);
    Transform* circle = area->circle.Get();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->parent(), nullptr) << "taken off the car";
    car.root->transform().SetRotation(Math::EulerToQuat({-5.0f, 160.0f, 8.0f}));
    w.Step(1);
    // The car floats two units up, yet the circle lies on the ground below it, raised by
    // GROUND_LIFT.
    EXPECT_NEAR(glm::length(circle->position() - glm::vec3(4, TurretArea::GROUND_LIFT, -3)), 0.0f, 1e-4f);
    EXPECT_LT(Math::Angle(circle->rotation(), glm::quat(1, 0, 0, 0)), 1e-3f) << "neither turns nor tilts with the car";
    EXPECT_EQ(circle->localScale(), glm::vec3(w.rig.sensorRadius));

    car.root->transform().SetPosition({4, 50, -3});  // out of the ray's reach
    w.Step(1);
    // With no ground found the circle falls back to the turret's own position instead of staying
    // where it last lay.
    EXPECT_NEAR(glm::length(circle->position() - car.turret->transform().position()), 0.0f, 1e-4f);

    // The circle is not a child of the car, so hiding, showing and destroying the car do not reach
    // it through the hierarchy; each has to be passed on to it.
    car.Kill();
    EXPECT_FALSE(circle->gameObject().activeSelf());
    car.unit->Respawn();
    EXPECT_TRUE(circle->gameObject().activeSelf());
    // A Ref turns false once its object is destroyed, while the plain circle pointer must not be
    // used after that.
    const Ref<Transform> circleRef = circle;
    Object::Destroy(car.root);
    w.Step(1);
    EXPECT_FALSE(circleRef) << "the circle goes with its car";
}

}  // namespace
}  // namespace zemba
