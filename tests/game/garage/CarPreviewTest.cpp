// The car on the turntable: a rebuild with and without its effects (a quiet one stops a running
// wobble, a second one starts it again at full strength), the cradle raised by the tires, and the
// turntable's idle turn, drag and fling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/CarInitializer.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/garage/CarPreviewManager.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using test::FRAME;

// Two fixtures step garage components frame by frame and read their public state back. The first
// builds a CarPreviewManager under a bare turntable object; its tests call RebuildPreview, some
// after choosing parts, then look at the active car or the cradle. The second plays the finger
// itself: it calls the touch handlers, writes the finger position into the InputManager and
// measures the turn as a difference of angles. Haptic counts can be compared as plain totals,
// because the base fixture resets them before each test.
class CarPreviewTest : public test::EconomyFixture {
protected:
    CarPreviewTest() {
        GameObject* turntable = GameObject::Create("Turntable");
        preview = CarPreviewManager::Build(turntable->transform());
        Frames(1);
    }
    float CradleHeight() const { return preview->previewCradle->localPosition().y; }
    // Returns -1 when there is no car, so a missing car fails both the check for a tilt above 0
    // and the check for exactly 0.
    float Tilt() const {
        const GameObject* car = preview->activeCar();
        return car ? std::abs(car->transform().localRotation().z) : -1.0f;
    }
    CarPreviewManager* preview = nullptr;
};

TEST_F(CarPreviewTest, ARebuildWobblesPulsesPuffsAndSoundsUnlessQuietAndAQuietOneStopsTheWobble) {
    preview->SetPreviewedParts({ChassisType::ChassisB, BumperType::BumperC, TireType::TireA, TurretType::Sniper});
    preview->RebuildPreview(false);
    ASSERT_NE(preview->activeCar(), nullptr);
    EXPECT_EQ(preview->activeCar()->GetComponent<CarInitializer>()->config().chassisType, ChassisType::ChassisB);
    EXPECT_TRUE(preview->IsWobbling());
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 1);
    EXPECT_TRUE(preview->GetComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(preview->junkFX->isPlaying());
    Frames(2);
    EXPECT_GT(Tilt(), 0.0f) << "wobbling";

    preview->RebuildPreview(true);
    EXPECT_FALSE(preview->IsWobbling());
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 1) << "a quiet rebuild does not pulse";
    Frames(2);
    // Exact equality is meant: the replacement car must not inherit even a small rest of the old
    // car's tilt.
    EXPECT_EQ(Tilt(), 0.0f) << "the new car stands still";
}

TEST_F(CarPreviewTest, ASecondRebuildStartsTheWobbleAgainAtFullStrength) {
    preview->RebuildPreview(false);
    // With d as the duration, the second rebuild comes at 0.7d. The next check is at 1.4d, past
    // the first wobble's end but only 0.7d into the second; the last one is 1.2d into the second,
    // when it must be over.
    Seconds(preview->duration * 0.7);
    preview->RebuildPreview(false);
    Seconds(preview->duration * 0.7);
    EXPECT_TRUE(preview->IsWobbling()) << "the first wobble's end does not end the second";
    Seconds(preview->duration * 0.5);
    EXPECT_FALSE(preview->IsWobbling());
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 2);
}

TEST_F(CarPreviewTest, TheTiresRaiseTheCradleByTheWheelRadiusPerUnitOfScaleAboveOne) {
    const auto& tires = TireInfoDatabaseSO::Shared();
    ASSERT_TRUE(tires);
    for (const TireInfo& tire : tires->tireInfos) {
        preview->SetPreviewedParts({ChassisType::ChassisA, BumperType::BumperA, tire.type, TurretType::MachineGun});
        preview->RebuildPreview(true);
        // Read straight after the rebuild with no frame between, so RebuildPreview itself has to
        // place the cradle. A tire of scale 1 leaves it at height 0.
        EXPECT_NEAR(CradleHeight(), (tire.scale - 1.0f) * CarPreviewManager::WHEEL_RADIUS, 1e-6f) << PartTypeName(tire.type);
    }
    // The loop has rebuilt the car once per tire; the children are counted only after a frame,
    // when the replaced cars must be gone.
    Frames(1);
    EXPECT_EQ(preview->previewCradle->childCount(), 1) << "one car on the cradle after the frame";
}

class TurntableTest : public test::EconomyFixture {
protected:
    TurntableTest() {
        input = GameObject::Create("InputManager")->AddComponent<InputManager>();
        GameObject* table = GameObject::Create("Turntable");
        turntable = table->AddComponent<TurntableController>();
        turntable->turntable = &table->transform();
        turntable->turnRate = 20.0f;
        turntable->turnStrength = 360.0f;
        turntable->velocity.smoothing = 2.0f;
        Frames(1);
    }
    // Takes the difference from the current angle, so turning done earlier in a test does not
    // matter.
    float AngleAfter(int frames) {
        const float before = turntable->currentAngle;
        Frames(frames);
        return turntable->currentAngle - before;
    }
    InputManager* input = nullptr;
    TurntableController* turntable = nullptr;
};

TEST_F(TurntableTest, AStillReleaseGivesNoFlingAndTheIdleTurnComesBackASecondLater) {
    Seconds(0.5);  // the idle turn ramps up as play starts
    EXPECT_NEAR(AngleAfter(10), 20.0f * 10 * FRAME, 1e-3f) << "idle turn at full speed";
    turntable->OnTouchStart({});
    EXPECT_NEAR(AngleAfter(5), 0.0f, 1e-5f) << "held still";
    turntable->OnTouchEnd({});
    EXPECT_EQ(turntable->velocity.currentValue, 0.0f);
    // Stops 0.9 s after the release, inside the pause. The 0.7 s that follow lead to about 1.6 s,
    // which leaves room for the one-second pause and the half-second ramp.
    EXPECT_NEAR(AngleAfter(static_cast<int>(0.9 / FRAME)), 0.0f, 1e-5f) << "no turn for a second";
    Seconds(0.7);
    EXPECT_NEAR(AngleAfter(10), 20.0f * 10 * FRAME, 1e-3f) << "full speed half a second later";
}

TEST_F(TurntableTest, ADragTurnsByTheScreenWidthsItCoversAndTheReleaseFlingsOnThenSlows) {
    turntable->OnTouchStart({});
    // A quarter of the 1080 pixel width is 270 pixels; at a turnStrength of 360 degrees per screen
    // width that gives 90 degrees.
    input->fingerScreenPos.x += static_cast<float>(Screen::width()) * 0.25f;
    EXPECT_NEAR(AngleAfter(1), 90.0f, 1e-3f) << "a quarter of the screen";
    turntable->OnTouchEnd({});
    EXPECT_NEAR(turntable->velocity.currentValue, 90.0f / FRAME, 1.0f);
    const float first = AngleAfter(5);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(AngleAfter(5), first) << "slowing";

    // A frame under a millisecond flings as if it took one.
    turntable->OnTouchStart({});
    world.Frame(0.0002);
    // 10 of 1080 pixels turn the table by about 3.33 degrees. Divided by the real 0.0002 s that
    // would be a fling of some 16,700 degrees per second; with the 0.001 s floor it is about
    // 3,333.
    input->fingerScreenPos.x += 10.0f;
    world.Frame(0.0002);
    turntable->OnTouchEnd({});
    ASSERT_GT(turntable->lastDrag, 0.0f);
    EXPECT_NEAR(turntable->velocity.currentValue, turntable->lastDrag / 0.001f, 1e-3f);
}

}  // namespace
}  // namespace zemba
