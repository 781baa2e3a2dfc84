// The engine's cross-fade by speed (ends of the band included), the skid loop that needs two wheels
// laying marks, and muting at the level's end and on destruction.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "tests/game/car/CarFeedbackTestWorld.h"

namespace zemba {
namespace {

// Checks the engine loops' volumes first as a bare function over a table of speeds, then on a
// spawned car in a stepped world. The car tests share one pattern: change the car or the game,
// step the world so the sound controller reacts, then read the volumes of its audio sources.
// Destruction is the exception, since its one-shot sound is read before the next step.
TEST(EngineSoundCrossfade, LowBelowTheBandHighAboveItLinearInsideEndsIncluded) {
    const glm::vec2 limits{4.0f, 18.0f};
    struct Case {
        float speed, low, high;
    };
    // 11 is the middle of the band: (11 - 4) / (18 - 4) = 0.5, so each loop gets half of the 0.5
    // maximum, 0.25.
    for (const Case c : {Case{0.0f, 0.5f, 0.0f}, Case{3.99f, 0.5f, 0.0f}, Case{4.0f, 0.5f, 0.0f}, Case{11.0f, 0.25f, 0.25f},
                         Case{18.0f, 0.0f, 0.5f}, Case{40.0f, 0.0f, 0.5f}}) {
        // -1 is no expected volume, so an output left unwritten fails the comparison.
        float low = -1.0f, high = -1.0f;
        EngineSoundController::CrossfadeVolumes(c.speed, limits, 0.5f, low, high);
        EXPECT_FLOAT_EQ(low, c.low) << c.speed;
        EXPECT_FLOAT_EQ(high, c.high) << c.speed;
    }
}

class EngineSoundTest : public ::testing::Test {
protected:
    EngineSoundTest() : f(world.Spawn(0, 0)) { world.Step(10); }
    float Skid() const { return f.sound->skidFX->volume(); }
    // Must stay declared above f: members are built in declaration order, and f comes from
    // world.Spawn.
    CarFeedbackWorld world;
    FeedbackCar f;
};

TEST_F(EngineSoundTest, ThePhysicsStepSetsTheLoopsFromTheCarsSpeedAtTheLimits) {
    EngineSoundController& s = *f.sound;
    f.car.rb->SetVelocity({0.0f, 0.0f, s.crossfadeLimits.x});
    world.Step();
    EXPECT_FLOAT_EQ(s.lowRev->volume(), s.maxVolume);
    EXPECT_FLOAT_EQ(s.highRev->volume(), 0.0f);
    f.car.rb->SetVelocity({0.0f, 0.0f, s.crossfadeLimits.y});
    world.Step();
    EXPECT_FLOAT_EQ(s.lowRev->volume(), 0.0f);
    EXPECT_FLOAT_EQ(s.highRev->volume(), s.maxVolume);
    EXPECT_TRUE(s.lowRev->isPlaying() && s.highRev->isPlaying() && s.skidFX->isPlaying()) << "the loops run all the time";
}

TEST_F(EngineSoundTest, OneWheelLayingAMarkBringsNoSkidSoundTwoDo) {
    f.SetSlipping(0, true);
    world.Step(30);
    ASSERT_TRUE(f.wheels[0]->IsLayingMark());
    EXPECT_EQ(f.sound->SkiddingWheels(), 1);
    EXPECT_EQ(Skid(), 0.0f);

    f.SetSlipping(3, true);
    world.Step(30);
    EXPECT_EQ(f.sound->SkiddingWheels(), 2);
    EXPECT_GT(Skid(), 0.5f * f.sound->maxSkidVolume) << "fading in";
    EXPECT_LE(Skid(), f.sound->maxSkidVolume);

    // Wheel 0 keeps slipping, so dropping from two wheels to one is enough to fade the loop out.
    f.SetSlipping(3, false);
    world.Step(60);
    EXPECT_LT(Skid(), 0.05f * f.sound->maxSkidVolume) << "and out again";
}

TEST_F(EngineSoundTest, TheLevelsEndMutesTheLoops) {
    f.SetSlipping(true);
    world.Step(30);
    // Without sound before the end, the zero checks below would prove nothing.
    ASSERT_GT(f.sound->lowRev->volume() + Skid(), 0.0f);
    world.w.game->EndGame(true);
    world.Step(5);
    EXPECT_EQ(f.sound->lowRev->volume(), 0.0f);
    EXPECT_EQ(f.sound->highRev->volume(), 0.0f);
    EXPECT_EQ(Skid(), 0.0f);
}

TEST_F(EngineSoundTest, DestructionPlaysTheDestroySoundAndMutesTillTheRespawn) {
    f.SetSlipping(true);
    world.Step(30);
    EXPECT_FALSE(f.sound->destroyFX->isPlaying());
    CollisionDamage hit;
    hit.damage = 1e6f;
    f.car.receiver->TakeDamage(hit);
    EXPECT_TRUE(f.sound->destroyFX->isPlaying());
    world.Step(5);
    EXPECT_EQ(f.sound->lowRev->volume(), 0.0f);
    EXPECT_EQ(Skid(), 0.0f);
    f.car.unit->Respawn();
    world.Step();
    // The cross-fade shares the volume between both loops by speed, so only their sum is above
    // zero at every speed.
    EXPECT_GT(f.sound->lowRev->volume() + f.sound->highRev->volume(), 0.0f) << "back with the first step";
}

}  // namespace
}  // namespace zemba
