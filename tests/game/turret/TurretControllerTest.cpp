// The turret controller: whom it targets, when it fires, how it leads and wobbles, its clip and reload,
// and which of its models it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/random/Random.h"
#include "game/turret/TurretPlacer.h"
#include "game/turret/TurretPoser.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "tests/game/turret/TurretTestWorld.h"

namespace zemba {
namespace {

using test::TestTarget;
using test::TurretTestWorld;

// The muzzle and forward are copied while the launch event runs, because the projectile flies on
// afterwards and its transform no longer tells where the shot began.
struct Shot {
    float time;
    glm::vec3 muzzle;
    glm::vec3 forward;
    TurretProjectilePoolable* projectile;
};

// Every launch and reload of one turret.
struct Recorder {
    std::vector<Shot> shots;
    std::vector<float> reloads;
    // Both handlers capture this and nothing removes them, so a Recorder must stay at one address,
    // neither copied nor moved, for as long as its turret can still raise events.
    explicit Recorder(TurretController& turret) {
        turret.ProjectileLaunchedEvent.Add([this](TurretController*, TurretProjectilePoolable* p) {
            shots.push_back({Time::time(), p->transform().position(), p->transform().forward(), p});
        });
        turret.ReloadStartedEvent.Add([this](TurretController*, float at) { reloads.push_back(at); });
    }
};

class TurretTargets : public ::testing::Test {
protected:
    TurretTestWorld w;
};

// The distances make the order provable: hidden at about 6.1, dead at 7.1, visible at 9.1 and
// farther at 12.0. A choice by distance alone would give hidden, and one that ignored death but
// respected the wall would give dead.
TEST_F(TurretTargets, PicksTheNearestLivingEnemyInSightNeverItselfNorTheDeadNorOneBehindAWall) {
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    w.Step(2);
    EXPECT_FALSE(shooter.turret->activeTarget) << "alone, a turret has no one to target";

    TestTarget hidden = w.MakeCar({0, 1, 6});       // nearest, but behind the wall
    w.Wall({0, 1, 4}, {6, 6, 0.5f});
    TestTarget dead = w.MakeCar({-7, 1, 0}, 100.0f);  // nearer than the visible one, dead
    TestTarget visible = w.MakeCar({9, 1, 0});
    TestTarget farther = w.MakeCar({-12, 1, 0});
    // Killed before the next step, so the search that picks the target already meets a dead car.
    dead.Kill();
    w.Step(2);
    EXPECT_EQ(shooter.turret->activeTarget.Get(), visible.unit);
    // The hidden car heads this list although it was not chosen: the wall rules a car out as the
    // target but does not take it off the list of those in range.
    EXPECT_EQ(shooter.turret->targetsInRadius(), (std::vector<VehicleUnit*>{hidden.unit, visible.unit, farther.unit}))
        << "the living enemies in range, nearest first";
}

// The second car stands at about 5.1 against the first one's 15.0, so the turret has to give up a
// target that is still alive and in range. Killing the nearer one then leaves the first as the
// only candidate.
TEST_F(TurretTargets, ANearerVisibleCarTakesOverAndADyingTargetIsDropped) {
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    TestTarget far = w.MakeCar({0, 1, 15});
    w.Step(2);
    ASSERT_EQ(shooter.turret->activeTarget.Get(), far.unit);
    TestTarget near = w.MakeCar({5, 1, 0});
    w.Step(2);
    EXPECT_EQ(shooter.turret->activeTarget.Get(), near.unit);
    near.Kill();
    w.Step(2);
    EXPECT_EQ(shooter.turret->activeTarget.Get(), far.unit) << "the dead car is dropped and the next search finds the living one";
}

// Sight counts when a target is picked, not while it is kept. That is why the wall goes up only
// after the turret has its target; raised earlier, it would have prevented the pick.
TEST_F(TurretTargets, ATargetThatSlipsBehindAWallStaysTheTargetAndIsStillShotAt) {
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    TestTarget target = w.MakeCar({0, 1, 10});
    Recorder shots(*shooter.turret);
    w.Step(3);
    ASSERT_EQ(shooter.turret->activeTarget.Get(), target.unit);
    w.Wall({0, 1, 5}, {6, 6, 0.5f});
    // Counted after the wall is up, so only shots fired at the hidden car can raise the number.
    const std::size_t before = shots.shots.size();
    w.Seconds(1.0f);
    EXPECT_EQ(shooter.turret->activeTarget.Get(), target.unit);
    EXPECT_GT(shots.shots.size(), before);
}

// Shooter and target share y = 0 and z = 0, so the distance between them is the x coordinate alone
// and the limit can be tested to the last float.
TEST_F(TurretTargets, ATargetExactlyAtTheKeepDistanceStaysAndJustBeyondItIsDropped) {
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    TestTarget target = w.MakeCar({10, 0, 0});
    w.Step(2);
    ASSERT_EQ(shooter.turret->activeTarget.Get(), target.unit);
    // The keep distance is derived from the sensor radius rather than written as a number, so the
    // test follows changes to either the radius or the factor.
    const float keep = shooter.turret->sensorRadius * TurretController::TARGET_KEEP_FACTOR;
    target.root->transform().SetPosition({keep, 0, 0});
    w.Step(2);
    EXPECT_EQ(shooter.turret->activeTarget.Get(), target.unit);
    // nextafter gives the very next float above the limit. With the step before it, this pins the
    // rule down: a distance equal to the limit keeps the target, and the smallest excess loses it.
    target.root->transform().SetPosition({std::nextafter(keep, 2 * keep), 0, 0});
    w.Step(1);
    EXPECT_FALSE(shooter.turret->activeTarget);
}

TEST_F(TurretTargets, BeforeTheLevelStartsAndAfterItEndsTheTurretRestsAndHoldsFire) {
    // Cleared before the shooter exists, so the turret has no active frame in which it could pick
    // a target or fire.
    w.game->isLevelActive = false;
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    // At x = 6 and z = 6 the car lies 45 degrees to the side, which leaves the base a clear swing
    // to make; the check for more than 30 degrees below depends on it.
    w.MakeCar({6, 1, 6});
    Recorder shots(*shooter.turret);
    w.Seconds(0.5f);
    EXPECT_FALSE(shooter.turret->activeTarget);
    EXPECT_TRUE(shots.shots.empty());

    w.game->StartGame();
    w.Seconds(0.5f);
    ASSERT_FALSE(shots.shots.empty());
    TurretPoser* poser = shooter.turret->activePoser.Get();
    // The identity quaternion, written with w first, is the rest pose. The angle to it therefore
    // tells how far the base has swung from rest.
    EXPECT_GT(Math::Angle(poser->baseRotation.currentValue, glm::quat(1, 0, 0, 0)), 30.0f);

    // A level that stops being active holds the turret's fire while it still has a target.
    w.game->isLevelActive = false;
    std::size_t fired = shots.shots.size();
    w.Seconds(0.5f);
    // Pausing and ending differ here: a pause keeps the target and only stops the aiming and
    // firing, while EndGame below drops the target as well.
    EXPECT_TRUE(shooter.turret->activeTarget);
    EXPECT_EQ(shots.shots.size(), fired);
    EXPECT_LT(Math::Angle(poser->baseRotation.currentValue, glm::quat(1, 0, 0, 0)), 0.01f) << "at rest while paused";
    w.game->isLevelActive = true;
    w.Seconds(0.5f);
    EXPECT_GT(shots.shots.size(), fired);

    w.game->EndGame(true);
    // No frame runs between EndGame and this check, so the target has to be cleared within the
    // call itself and not by the turret's next update.
    EXPECT_FALSE(shooter.turret->activeTarget) << "the level's end clears the target at once";
    fired = shots.shots.size();
    w.Seconds(0.5f);
    EXPECT_EQ(shots.shots.size(), fired);
    EXPECT_LT(Math::Angle(poser->baseRotation.currentValue, glm::quat(1, 0, 0, 0)), 0.01f) << "back at rest";
}

// Neither Kill nor Respawn is followed by a step, so the turret's object has to be switched within
// those calls.
TEST_F(TurretTargets, AWreckHidesItsTurretAndARespawnShowsIt) {
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    w.Step(1);
    shooter.Kill();
    EXPECT_FALSE(shooter.turret->gameObject().activeSelf());
    shooter.unit->Respawn();
    EXPECT_TRUE(shooter.turret->gameObject().activeSelf());
}

// ---- clip and reload ----

class TurretClip : public ::testing::TestWithParam<int> {
protected:
    TurretTestWorld w;
};

TEST_P(TurretClip, FiresAClipAtTheIntervalThenReloadsForTheCooldown) {
    const int clip = GetParam();
    // A reference into the world's configuration, changed before the shooter is made so that the
    // turret starts with this clip size.
    TurretParams& p = w.Config(TurretType::MachineGun).parameters;
    p.clipSize = clip;
    p.fireRate = 0.1f;
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    w.MakeCar({0, 1, 12}, 1e9f);
    Recorder r(*shooter.turret);
    w.Seconds(4.0f);

    // Two full clips and one shot more are needed, so that the loop below meets the gap after the
    // first reload and the one after the second.
    ASSERT_GE(r.shots.size(), static_cast<std::size_t>(2 * clip + 1));
    ASSERT_GE(r.reloads.size(), 2u);
    // Shot k of a clip comes fireRate after shot k-1; the clip's last shot starts the reload.
    for (std::size_t i = 1; i < r.shots.size(); ++i) {
        const float gap = r.shots[i].time - r.shots[i - 1].time;
        // Shot i opens a new clip when i is a multiple of the clip size. With a clip of 3, shots 0
        // to 2 are the first clip and the gap before shot 3 holds the reload; with a clip of 1
        // every gap holds one.
        if (i % static_cast<std::size_t>(clip) == 0) {
            EXPECT_GT(gap, w.rig.reloadCooldown) << "shot " << i << " came during the reload";
            EXPECT_LT(gap, w.rig.reloadCooldown + 0.05f) << "shot " << i << " came long after the reload";
        } else {
            // Shots can only fall on frames, which are 0.02 s apart, so a gap may miss the
            // interval by one frame; the extra 0.001 absorbs float rounding.
            EXPECT_NEAR(gap, p.fireRate, 0.021f) << "shot " << i;
        }
    }
    // Reload k begins with the last shot of clip k, whose index is (k + 1) * clip - 1. With a clip
    // of 3, reload 0 carries the time of shot 2 and reload 1 that of shot 5.
    for (std::size_t k = 0; k < r.reloads.size(); ++k)
        EXPECT_FLOAT_EQ(r.reloads[k], r.shots[(k + 1) * static_cast<std::size_t>(clip) - 1].time);
}

TEST_P(TurretClip, TheClipEmptiesShotByShotAndIsFullAgainOnlyAfterTheReload) {
    const int clip = GetParam();
    w.Config(TurretType::MachineGun).parameters.clipSize = clip;
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    // Read before any frame has run: the clip is already full when the turret has been set up.
    EXPECT_EQ(shooter.turret->currentBullets, clip);
    TestTarget target = w.MakeCar({0, 1, 12}, 1e9f);
    Recorder r(*shooter.turret);
    // Ends with the first reload, or after 100 frames if none comes, in which case the assertion
    // below reports it instead of the loop running for ever.
    for (int i = 0; i < 100 && r.reloads.empty(); ++i) {
        w.Step(1);
        // Holds after each frame, including the last: a clip of 3 counts 3, 2, 1, 0, and the zero
        // is seen in the same frame that starts the reload.
        EXPECT_EQ(shooter.turret->currentBullets, clip - static_cast<int>(r.shots.size()));
    }
    ASSERT_EQ(r.reloads.size(), 1u);
    EXPECT_EQ(shooter.turret->currentBullets, 0);
    EXPECT_TRUE(shooter.turret->isReloading);
    target.Kill();  // nothing left to shoot, so the refilled clip stays full
    // This wait and the next straddle the end of the cooldown, stopping about 0.05 s before it and
    // then about 0.05 s after it. The clip has to stay at 0 until then and fill in one go, not
    // bullet by bullet.
    w.Seconds(w.rig.reloadCooldown - 0.05f);
    EXPECT_TRUE(shooter.turret->isReloading);
    EXPECT_EQ(shooter.turret->currentBullets, 0);
    w.Seconds(0.1f);
    EXPECT_FALSE(shooter.turret->isReloading);
    EXPECT_EQ(shooter.turret->currentBullets, clip);
}

// A clip of 1 is the edge case, where each shot is both the first and the last of its clip.
INSTANTIATE_TEST_SUITE_P(ClipSizes, TurretClip, ::testing::Values(1, 3, 12));

// ---- aiming ----

TEST(TurretAim, HoldsFireUntilTheBaseIsWithinTheFireAngle) {
    TurretTestWorld w;
    // Set before MakeShooter, since the poser takes its smoothing from the rig when the turret is
    // built.
    w.rig.baseSmoothing = 2.0f;  // a slow swing: 4 % of the way per frame
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    w.MakeCar({-12, 1, -0.5f}, 1e9f);  // almost straight behind the turret's left shoulder
    TurretPoser& poser = *shooter.turret->activePoser.Get();
    int firstShotFrame = -1;
    float angleAtFirstShot = 0.0f;
    float largestAngleBefore = 0.0f;
    shooter.turret->ProjectileLaunchedEvent.Add([&](TurretController*, TurretProjectilePoolable*) {
        // Only the first shot counts; by the later ones the base has had more time to settle and
        // its angle would say nothing about when firing was first allowed.
        if (firstShotFrame < 0) {
            firstShotFrame = static_cast<int>(Time::frameCount());
            angleAtFirstShot = Math::Angle(poser.baseRotation.currentValue, poser.baseRotation.targetValue);
        }
    });
    // The car lies about 92 degrees to the left. Losing 4 % of the rest each frame, the base needs
    // about 55 frames to come under 10 degrees, so 200 leaves ample room.
    for (int i = 0; i < 200 && firstShotFrame < 0; ++i) {
        w.Step(1);
        if (firstShotFrame < 0)
            largestAngleBefore = std::max(largestAngleBefore, Math::Angle(poser.baseRotation.currentValue, poser.baseRotation.targetValue));
    }
    ASSERT_GE(firstShotFrame, 0);
    EXPECT_LT(angleAtFirstShot, TurretPoser::FIRE_ANGLE);
    EXPECT_GT(largestAngleBefore, 60.0f) << "it did have to swing round first";
}

// The lead is velocity times accuracy times a quarter second. With a velocity of 1 in y, accuracy
// 1 shifts the aim up by 0.25, accuracy 0.5 by 0.125 and accuracy 0 not at all.
TEST(TurretAim, AnAccurateTurretLeadsByAQuarterSecondOfTheTargetsVelocityAndAnInaccurateOneNotAtAll) {
    struct Case {
        float accuracy;
        float leadTime;  // seconds of velocity in the aim
    };
    for (const Case c : {Case{1.0f, 0.25f}, Case{0.5f, 0.125f}, Case{0.0f, 0.0f}}) {
        TurretTestWorld w;
        w.Config(TurretType::MachineGun).parameters.accuracy = c.accuracy;
        TestTarget shooter = w.MakeShooter({0, 0, 0});
        TestTarget target = w.MakeCar({-4, 3, 12}, 1e9f);
        // The three components differ in size and sign, so a lead with swapped axes or a wrong
        // sign cannot pass.
        const glm::vec3 velocity{6.0f, 1.0f, -2.0f};
        target.rb->SetVelocity(velocity);
        w.Step(3);
        const glm::vec3 offset = shooter.turret->aimPoint - target.position();
        // y carries no wobble, so it shows the lead alone.
        EXPECT_NEAR(offset.y, velocity.y * c.leadTime, 1e-4f) << "accuracy " << c.accuracy;
        // Only at full accuracy is the wobble zero, so only then do x and z show the lead alone: 6
        // * 0.25 = 1.5 and -2 * 0.25 = -0.5.
        if (c.accuracy == 1.0f) {
            EXPECT_NEAR(offset.x, velocity.x * c.leadTime, 1e-4f);
            EXPECT_NEAR(offset.z, velocity.z * c.leadTime, 1e-4f);
        }
    }
}

// The bound shrinks linearly with accuracy, as (1 - accuracy) * 1.25: at accuracy 0.5 that leaves
// 0.625, and at 1 nothing. The target stands still, so no lead mixes into the measured offset.
TEST(TurretAim, WobbleGrowsAsAccuracyFallsReachesAtMostOneAndAQuarterUnitsAndIsSmooth) {
    struct Case {
        float accuracy;
        float largest;  // bound on |offset| in x and in z
    };
    for (const Case c : {Case{1.0f, 0.0f}, Case{0.5f, 0.625f}, Case{0.0f, TurretController::MAX_WOBBLE}}) {
        TurretTestWorld w;
        w.Config(TurretType::MachineGun).parameters.accuracy = c.accuracy;
        TestTarget shooter = w.MakeShooter({0, 0, 0});
        TestTarget target = w.MakeCar({0, 1, 12}, 1e9f);
        w.Step(2);
        glm::vec2 most{0.0f}, previous{0.0f};
        float largestStep = 0.0f;
        for (int i = 0; i < 1500; ++i) {  // 30 s
            w.Step(1);
            const glm::vec3 d = shooter.turret->aimPoint - target.position();
            // The offset's z is stored as y of this vector, so most.y and previous.y below speak
            // of world z.
            const glm::vec2 xz{d.x, d.z};
            EXPECT_EQ(d.y, 0.0f);
            most = glm::max(most, glm::abs(xz));
            // The first pass has no earlier sample; previous is still zero then, and comparing
            // with it would count the wobble's whole starting value as a jump.
            if (i > 0) largestStep = std::max(largestStep, glm::length(xz - previous));
            previous = xz;
        }
        // The small allowance covers the rounding left when the target's position is subtracted
        // from the aim point.
        EXPECT_LE(most.x, c.largest + 1e-5f) << "accuracy " << c.accuracy;
        EXPECT_LE(most.y, c.largest + 1e-5f) << "accuracy " << c.accuracy;
        // The noise really wanders over its range (not stuck near the middle) ...
        EXPECT_GE(std::min(most.x, most.y), 0.5f * c.largest) << "accuracy " << c.accuracy;
        // ... and drifts rather than jumps from frame to frame.
        EXPECT_LT(largestStep, 0.1f * std::max(c.largest, 0.01f) + 1e-6f) << "accuracy " << c.accuracy;
    }
}

// The closed-form intercept of a shot at speed s from m and a target at c + v t: the smallest
// positive t with |c + v t - m| = s t.
float InterceptTime(glm::vec3 m, glm::vec3 c, glm::vec3 v, float s) {
    // Squaring |d + v t| = s t gives (v.v - s*s) t*t + 2 (d.v) t + d.d = 0, and a, b and k are its
    // coefficients.
    const glm::vec3 d = c - m;
    const float a = glm::dot(v, v) - s * s;
    const float b = 2.0f * glm::dot(d, v);
    const float k = glm::dot(d, d);
    const float disc = b * b - 4.0f * a * k;
    // No real root means that the shot never catches the target; -1 stands for that, as a valid
    // time is positive.
    if (disc < 0.0f) return -1.0f;
    // Divides by a, so the target's speed and the shot's speed must not be equal.
    const float r1 = (-b - std::sqrt(disc)) / (2.0f * a), r2 = (-b + std::sqrt(disc)) / (2.0f * a);
    // The sign of a decides which root is the smaller: it is negative when the shot is the faster
    // one, and then r1 is the larger. Hence the explicit ordering.
    const float lo = std::min(r1, r2), hi = std::max(r1, r2);
    // For a shot faster than its target one root is negative and the other positive, so hi is
    // returned. If both are negative the result is negative too, and callers have to check for t >
    // 0.
    return lo > 0.0f ? lo : hi;
}

TEST(TurretAim, AnAccurateLeadHitsACarCrossingAtConstantSpeedWhereTheClosedFormSaysTheyMeet) {
    // The shot's speed is chosen so that the perfect intercept comes a quarter second after the shot,
    // which is exactly what an accurate turret leads by: it must hit there. Without the lead it passes
    // two units behind the car.
    const glm::vec3 velocity{8.0f, 0.0f, 0.0f};
    const glm::vec3 muzzle{0.0f, 1.0f + 0.7f, 1.6f};  // mount, body pivot, tip of the default model
    const glm::vec3 start{-4.0f, 1.7f, 12.0f};        // level with the muzzle: no pitch
    const float flight = 0.25f;
    // The turret tracks the car for a while before its first shot, so that shot leaves on its aim
    // rather than merely within the fire angle of it.
    const float firstShot = 0.3f;
    const glm::vec3 atLaunch = start + velocity * firstShot;
    // With these numbers the car is at x = -1.6 at launch and at 0.4 a quarter second later. The
    // path from the muzzle is then (0.4, 0, 10.4), about 10.41 long, which calls for a speed of
    // about 41.6.
    const float speed = glm::length(atLaunch + velocity * flight - muzzle) / flight;
    TurretTestWorld w(speed);
    TestTarget shooter = w.MakeShooter({0, 0, 0});
    TestTarget target = w.MakeCar(start, 1e9f);
    target.rb->SetVelocity(velocity);
    // Pushes the first shot back by hand; without it the turret could fire before the car reaches
    // the point for which the speed was worked out.
    shooter.turret->nextShootTimestamp = Time::time() + firstShot;
    Recorder r(*shooter.turret);
    bool hit = false;
    glm::vec3 hitPoint{0.0f};
    float hitTime = 0.0f;
    w.Step(1);
    ASSERT_EQ(r.shots.size(), 0u);
    bool listening = false;
    for (int i = 0; i < 60 && !hit; ++i) {
        // The listener can be attached only once the shot exists, at the start of the next frame.
        // That is early enough, since the flight lasts about a dozen frames.
        if (!r.shots.empty() && !listening) {
            listening = true;
            r.shots[0].projectile->DamageGeneratedEvent.Add([&](TurretProjectilePoolable*, CollisionDamageReceiver*, CollisionDamage d) {
                if (hit) return;
                hit = true;
                hitPoint = d.point;
                hitTime = Time::time();
            });
        }
        w.Step(1);
    }
    ASSERT_GE(r.shots.size(), 1u);
    ASSERT_TRUE(hit) << "the first shot missed";
    const Shot& shot = r.shots[0];
    // The car's place at launch is not recorded but worked back from where it is now, which is
    // valid because its velocity is constant.
    const glm::vec3 carAtLaunch = target.position() - velocity * (Time::time() - shot.time);
    const float t = InterceptTime(shot.muzzle, carAtLaunch, velocity, speed);
    ASSERT_GT(t, 0.0f);
    EXPECT_NEAR(t, flight, 0.01f) << "the set-up meant the perfect intercept to come a quarter second on";
    const glm::vec3 meet = carAtLaunch + velocity * t;
    // The shot registers on the car's surface, within a frame's flight of the meeting point.
    EXPECT_LT(glm::length(hitPoint - meet), 0.5f + speed * static_cast<float>(TurretTestWorld::DT));
    // Allows one frame of delay plus the time the shot needs for half a unit, the depth by which
    // the car's surface may lie before its centre: about 0.02 + 0.012 s.
    EXPECT_NEAR(hitTime - shot.time, t, static_cast<float>(TurretTestWorld::DT) + 0.5f / speed);
}

// ---- guided shots ----

TEST(TurretGuided, AGuidedTurretHomesWithTheChanceOfItsAccuracyAndNeverLeads) {
    struct Case {
        float accuracy;
        float lowest, highest;  // share of homing shots
    };
    for (const Case c : {Case{1.0f, 1.0f, 1.0f}, Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 0.3f, 0.7f}}) {
        TurretTestWorld w;
        // A fixed seed makes the share of homing shots at accuracy 0.5 the same on every run. The
        // cases 1 and 0 demand all or none and do not depend on it.
        Random::InitState(7);
        w.rig.guidedTypes = {TurretType::RocketLauncher};
        w.Config(TurretType::RocketLauncher).parameters.accuracy = c.accuracy;
        // Large enough that no reload interrupts the four seconds, so that enough shots are
        // collected for a share to mean something.
        w.Config(TurretType::RocketLauncher).parameters.clipSize = 1000;
        TestTarget shooter = w.MakeShooter({0, 0, 0}, TurretType::RocketLauncher);
        ASSERT_TRUE(shooter.turret->guided);
        TestTarget target = w.MakeCar({0, 1, 15}, 1e9f);
        // The car moves, so a lead would show in the aim point; the exact comparison at the end
        // proves that there is none.
        target.rb->SetVelocity({3, 0, 0});
        int homing = 0, shots = 0;
        shooter.turret->ProjectileLaunchedEvent.Add([&](TurretController*, TurretProjectilePoolable* p) {
            ++shots;
            // A homing shot already carries its target when the launch event is raised, and one
            // that flies straight carries none.
            if (p->target) {
                ++homing;
                EXPECT_EQ(p->target.Get(), &target.root->transform());
            }
        });
        w.Seconds(4.0f);
        ASSERT_GT(shots, 20);
        const float share = static_cast<float>(homing) / static_cast<float>(shots);
        EXPECT_GE(share, c.lowest) << "accuracy " << c.accuracy;
        EXPECT_LE(share, c.highest) << "accuracy " << c.accuracy;
        EXPECT_EQ(shooter.turret->aimPoint, target.position()) << "a guided turret aims straight at its target";
    }
}

// The whole state of the shared generator is compared, so even one draw by an unguided shot would
// show. The first step comes before the snapshot so that the set-up's own draws are not counted.
TEST(TurretGuided, OnlyTheCarsGuidedTypesAreGuidedAndAnUnguidedShotDrawsNoRandomNumber) {
    TurretTestWorld w;
    w.rig.guidedTypes = {TurretType::RocketLauncher};
    TestTarget shooter = w.MakeShooter({0, 0, 0}, TurretType::Sniper);
    EXPECT_FALSE(shooter.turret->guided);
    w.MakeCar({0, 1, 12}, 1e9f);
    Recorder r(*shooter.turret);
    w.Step(1);
    ASSERT_EQ(r.shots.size(), 0u);
    const RandomStream::State before = Random::Shared().GetState();
    w.Step(3);  // the warm pool's projectiles are already made, so nothing else draws
    ASSERT_GE(r.shots.size(), 1u);
    EXPECT_EQ(Random::Shared().GetState(), before);
}

// ---- set-up ----

TEST(TurretSetUp, ShowsTheModelOfItsTypeAtItsChassisMountAndHidesTheOthers) {
    TurretTestWorld w;
    // The mount table is indexed by the chassis type's value, so the entry goes into the slot with
    // that number and names the same type.
    w.rig.turretLocations[static_cast<std::size_t>(ChassisType::E_ChassisB)] = {ChassisType::E_ChassisB, {0.2f, 1.8f, -0.5f}, 90.0f};
    TestTarget car = w.MakeCar({3, 0, 4});
    {
        // The braces end the batch before Initialize is called on the new turret.
        CreationBatch batch;
        car.turret = AddTurret(*car.root, w.rig, w.database, "TestCar");
    }
    car.turret->Initialize(ChassisType::E_ChassisB, TurretType::Bazooka, 33.0f);
    EXPECT_EQ(car.turret->damage, 33.0f);
    // Compares addresses: the turret refers to the database's own entry, not to a copy of it.
    EXPECT_EQ(car.turret->configuration, &w.Config(TurretType::Bazooka));
    std::vector<TurretPoser*> posers;
    // The true asks for inactive objects too; without it the hidden models would be missing from
    // the count.
    car.turret->GetComponentsInChildren(posers, true);
    ASSERT_EQ(posers.size(), 5u);
    for (TurretPoser* p : posers) {
        EXPECT_EQ(p->gameObject().activeSelf(), p->type == TurretType::Bazooka) << PartTypeName(p->type);
        if (p->type != TurretType::Bazooka) continue;
        EXPECT_EQ(car.turret->activePoser.Get(), p);
        // The car stands unrotated at (3, 0, 4), so the mount offset simply adds up: 3 + 0.2, 0 +
        // 1.8 and 4 - 0.5.
        EXPECT_NEAR(glm::length(p->transform().position() - glm::vec3(3.2f, 1.8f, 3.5f)), 0.0f, 1e-5f);
        EXPECT_LT(Math::Angle(p->transform().rotation(), Math::AngleAxis(90.0f, Math::WORLD_UP)), 0.01f);
    }
}

TEST(TurretSetUp, ATypeOutsideTheEnumerationOrWithoutAConfigurationGetsTheMachineGunWithOneWarning) {
    // The first two values name no enumerator, one above the range and one below it; Sniper is a
    // valid type whose configuration is removed below. All three have to end in the same fallback.
    for (const TurretType bad : {static_cast<TurretType>(7), static_cast<TurretType>(-1), TurretType::Sniper}) {
        TurretTestWorld w;
        TurretConfigurationDatabaseSO withoutSniper = w.database;
        std::erase_if(withoutSniper.configurations, [](const TurretConfiguration& c) { return c.type == TurretType::Sniper; });
        TestTarget car = w.MakeCar({0, 0, 0});
        {
            CreationBatch batch;
            car.turret = AddTurret(*car.root, w.rig, withoutSniper, "TestCar");
        }
        Debug::SetEchoToStderr(false);
        // Emptied just before the call so that the count below covers Initialize alone; the echo
        // is off because the warning is expected.
        Debug::Clear();
        car.turret->Initialize(ChassisType::ChassisA, bad, 5.0f);
        Debug::SetEchoToStderr(true);
        EXPECT_EQ(Debug::Count(LogType::Warning), 1u) << static_cast<int>(bad);
        ASSERT_NE(car.turret->configuration, nullptr);
        EXPECT_EQ(car.turret->configuration->type, TurretType::MachineGun);
        ASSERT_TRUE(car.turret->activePoser);
        EXPECT_EQ(car.turret->activePoser->type, TurretType::MachineGun);
        EXPECT_EQ(car.turret->currentBullets, car.turret->configuration->parameters.clipSize);
    }
}

// The turret fires many times in two seconds, yet only one error may be logged. Its clip has to
// run down without projectiles, which the reload events show while no launch is ever reported.
TEST(TurretSetUp, ASceneWithoutItsProjectilePoolSaysSoOnceAndTheTurretKeepsItsRhythm) {
    TurretTestWorld w;
    TurretConfigurationDatabaseSO elsewhere = w.database;  // recipes the scene's pools do not list
    TestTarget shooter = w.MakeCar({0, 0, 0});
    {
        CreationBatch batch;
        shooter.turret = AddTurret(*shooter.root, w.rig, elsewhere, "TestCar");
    }
    shooter.turret->Initialize(ChassisType::ChassisA, TurretType::MachineGun, 10.0f);
    w.MakeCar({0, 1, 12}, 1e9f);
    Recorder r(*shooter.turret);
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    w.Seconds(2.0f);
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(Debug::Count(LogType::Error), 1u);
    EXPECT_TRUE(r.shots.empty());
    EXPECT_FALSE(r.reloads.empty()) << "the clip still empties and reloads";
}

// CheckMountPoints logs one error and AddTurret another, which makes the two counted here.
// AddTurret has to refuse before it creates anything, so the car's child count is checked as well.
TEST(TurretSetUp, ATemplateWhoseRigLacksAChassisMountIsRefusedNamingTheChassis) {
    TurretTestWorld w;
    std::erase_if(w.rig.turretLocations, [](const TurretMountPoint& m) { return m.type == ChassisType::E_ChassisG; });
    TestTarget car = w.MakeCar({0, 0, 0});
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    EXPECT_FALSE(CheckMountPoints(w.rig, "Opponent Car"));
    TurretController* turret = nullptr;
    {
        CreationBatch batch;
        turret = AddTurret(*car.root, w.rig, w.database, "Opponent Car");
    }
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(turret, nullptr);
    ASSERT_EQ(Debug::Count(LogType::Error), 2u);
    const std::string line = Debug::Entries().back().text;
    EXPECT_NE(line.find("Opponent Car"), std::string::npos) << line;
    EXPECT_NE(line.find("E_ChassisG"), std::string::npos) << line;
    EXPECT_EQ(car.root->transform().childCount(), 1) << "nothing was added but the car's own box";

    // With no mounts at all the first chassis of the enumeration is reported; with every one
    // present there is nothing to report.
    EXPECT_EQ(TurretPlacer::MissingChassis({}), ChassisType::ChassisA);
    std::vector<ChassisType> all;
    for (int i = 0; i < PartTypeCount<ChassisType>(); ++i) all.push_back(static_cast<ChassisType>(i));
    EXPECT_EQ(TurretPlacer::MissingChassis(all), std::nullopt);
}

}  // namespace
}  // namespace zemba
