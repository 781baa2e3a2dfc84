// The meteor shower: where a meteor aims (half a fall ahead of its car, scattered over the deviation
// disc) and which car it picks, the landing circle's "_CircleLength" through a meteor's life, waves
// counted and timed from the level's config, the duel shade and the banner, the level ending under a
// meteor, and a shower asked for while a car it needs is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/ui/CanvasGroup.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

using test::Duel;
using test::LightCar;
using test::MakeLightCar;

// Checks the meteor shower from the inside out: the aiming arithmetic on plain numbers, then a
// single meteor built from its prefab, then whole showers stepped frame by frame in a Duel scene.
// Config fills a level's settings, by default aimed at the player without scatter, so a test names
// just what it varies. In the fixture TwoCars sets up the cars and starts the level, Begin hands
// over the config and asks for the shower, and NextWave steps to a wave and returns its meteors.
// That order matters, since a shower asked for before the level runs is ignored.
MeteorConfig Config(glm::ivec2 count, glm::vec2 delay, float aimChance = 1.0f, float deviation = 0.0f, float indicator = 0.5f,
                    float fall = 1.0f) {
    MeteorConfig c;
    c.countRandomization = count;
    c.spawnDelayRandomization = delay;
    c.playerAimChance = aimChance;
    c.deviation = deviation;
    c.indicatorDuration = indicator;
    c.fallDuration = fall;
    c.damageRatio = 10.0f;
    return c;
}

TEST(MeteorAim, LandsHalfAFallAheadOfItsCarPlusTheScatterOnTheGround) {
    struct Case {
        glm::vec3 position, velocity;
        float fall;
        glm::vec2 scatter;
        glm::vec3 expected;
    };
    // The landing point is position plus velocity times half the fall plus scatter, at a fixed
    // height of 0.1. In the third row x is 10 + 8 * 1 + 1.5 = 19.5 and z is -4 + 6 * 1 - 0.5 =
    // 1.5, while the upward speed of 3 is dropped.
    const Case cases[] = {
        {{0, 0.5f, 0}, {0, 0, 0}, 1.0f, {0, 0}, {0, 0.1f, 0}},
        {{10, 0.6f, -4}, {8, 0, 6}, 1.0f, {0, 0}, {14, 0.1f, -1}},
        // Climbing or falling does not lift the landing point off the ground.
        {{10, 0.6f, -4}, {8, 3, 6}, 2.0f, {1.5f, -0.5f}, {19.5f, 0.1f, 1.5f}},
        {{-3, 0.5f, 7}, {-12, 0, 0}, 0.5f, {0, 2}, {-6, 0.1f, 9}},
    };
    for (const Case& c : cases) {
        const glm::vec3 p = MeteorManager::LandingPoint(c.position, c.velocity, c.fall, c.scatter);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f) << c.expected.x << " " << c.expected.z;
    }
}

TEST(MeteorAim, TheAimChanceIsComparedWithTheDrawScaledBy099) {
    struct Case {
        float draw, chance;
        bool atPlayer;
    };
    // The scaled draw must be strictly below the chance. 0.505 * 0.99 = 0.49995 is under 0.5, but
    // 0.506 * 0.99 = 0.50094 is not. The scaling lets a draw of 1 pass a chance of 1, and the
    // strict comparison keeps a draw of 0 from passing a chance of 0.
    const Case cases[] = {
        {1.0f, 1.0f, true},    // a chance of 1 always aims at the player
        {0.0f, 0.0f, false},   // and 0 never
        {0.5f, 0.0f, false},
        {0.0f, 0.5f, true},
        {0.505f, 0.5f, true},  // below about 0.505 with a chance of 0.5
        {0.506f, 0.5f, false},
        {1.0f, 0.5f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MeteorManager::AimsAtPlayer(c.draw, c.chance), c.atPlayer) << c.draw << " " << c.chance;
}

// The template: a circle whose material reads "_CircleLength", a rock drawn from the meteor cloud and
// nothing a car could run into.
TEST(MeteorTemplate, IsNamedMeteorAndCarriesItsCircleRockAndEffects) {
    World world;
    // Empties the log's counts, so the error check at the end sees just what building this meteor
    // logs.
    Debug::Clear();
    const Prefab prefab = MeteorPrefab();
    EXPECT_EQ(prefab.name, "Meteor");
    GameObject* root = Instantiate(prefab);
    auto* meteor = root->GetComponent<MeteorPoolable>();
    ASSERT_NE(meteor, nullptr);
    EXPECT_EQ(meteor->carMask, 1u << VoxelColliderGenerator::BOX_LAYER) << "the cars' voxel boxes";
    EXPECT_GT(meteor->damageRange, 0.0f);
    ASSERT_NE(meteor->circleRenderer, nullptr);
    const Material* circle = Material::Find(meteor->circleRenderer->sharedMaterial);
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(circle->shader(), nullptr);
    EXPECT_NE(circle->shader()->FindProperty(Shader::PropertyToID("_CircleLength")), nullptr);
    EXPECT_TRUE(circle->isTransparent());
    EXPECT_FLOAT_EQ(meteor->circleRenderer->transform().lossyScale().x, 2.0f * meteor->damageRange) << "as wide as the blast";
    std::vector<MeshRenderer*> rock;
    // The rock is inactive until it falls, so inactive objects must be searched too, or the list
    // would come back empty.
    meteor->meteorTransform->gameObject().GetComponentsInChildren(rock, true);
    const auto cloud = VoxelCloudLoader::LoadContent("props/meteor");
    ASSERT_NE(cloud, nullptr);
    int indices = 0;
    for (const MeshRenderer* r : rock) indices += r->sharedMesh()->indexCount();
    // A cube has 6 faces of 2 triangles with 3 indices each, hence 36 for a voxel. The count is
    // summed over the renderers, so the rock may be split among several meshes.
    EXPECT_EQ(indices, 36 * cloud->VoxelCount()) << "every voxel of the rock is drawn";
    std::vector<Collider*> colliders;
    root->GetComponentsInChildren(colliders, true);
    EXPECT_TRUE(colliders.empty());
    ASSERT_NE(meteor->fallSound, nullptr);
    ASSERT_NE(meteor->blastSound, nullptr);
    EXPECT_EQ(meteor->fallSound->clip->name, "meteor_fall");
    EXPECT_EQ(meteor->blastSound->clip->name, "meteor_blast");
    EXPECT_EQ(Debug::Count(LogType::Error), 0u);
}

class MeteorShower : public ::testing::Test {
protected:
    // Seeded after the Duel member has been constructed, so random numbers drawn while the scene
    // is built do not shift the aim, counts and delays of the test.
    void SetUp() override { Random::InitState(11); }

    // The player at the origin and one opponent; the level running.
    void TwoCars(glm::vec3 playerVelocity = glm::vec3(0.0f), glm::vec3 opponentAt = {40.0f, 0.5f, 40.0f}) {
        player = MakeLightCar("Player", {0, 0.5f, 0}, true);
        opponent = MakeLightCar("Opponent", opponentAt, false);
        player.rb->SetVelocity(playerVelocity);
        d.game->StartGame();
        d.Step();  // the cars register at their start of play
    }
    void Begin(const MeteorConfig& config) {
        // The config has to be in place before the call, which can set the time of the first wave
        // from it.
        d.meteors->levelMeteorConfig = config;
        d.meteors->BeginMeteorShower();
    }
    // Steps to the next wave and returns its meteors.
    std::vector<MeteorPoolable*> NextWave() {
        // A wave is recognised by the next spawn time being replaced, not by meteors appearing, so
        // a wave of zero meteors is noticed as well.
        const float before = d.meteors->nextMeteorSpawnTimestamp;
        EXPECT_TRUE(d.StepUntil([&] { return d.meteors->nextMeteorSpawnTimestamp != before; }));
        std::vector<MeteorPoolable*> wave;
        // Meteors of the new wave are still waiting out their stagger of at most 0.25 s. The
        // tests' waves are at least 0.5 s apart, so earlier meteors have left that phase; a config
        // with shorter delays would mix waves here.
        for (MeteorPoolable* m : d.MeteorsOut())
            if (m->phase() == MeteorPoolable::Phase::Stagger) wave.push_back(m);
        return wave;
    }

    // Declared before the cars, so the scene is constructed first and destroyed last.
    Duel d;
    LightCar player, opponent;
};

TEST_F(MeteorShower, AimsHalfAFallAheadOfTheMovingPlayer) {
    const glm::vec3 v{6.0f, 0.0f, -2.0f};
    TwoCars(v);
    // A fall of 1.2 s gives a lead of 0.6 s, the factor used in the expected point below.
    Begin(Config({1, 1}, {0.6f, 0.6f}, 1.0f, 0.0f, 0.3f, 1.2f));
    for (int wave = 0; wave < 4; ++wave) {
        const std::vector<MeteorPoolable*> meteors = NextWave();
        ASSERT_EQ(meteors.size(), 1u);
        // The car keeps its velocity and moves only in physics steps, so where it is now is where it
        // was when the wave fell.
        const glm::vec3 p = player.rb->position();
        // Guards the test itself: for a car at rest, aiming at its position and aiming ahead of it
        // would give the same point.
        EXPECT_GT(glm::distance(p, glm::vec3(0, 0.5f, 0)), 1.0f) << "the car is moving";
        const glm::vec3 expected{p.x + v.x * 0.6f, 0.1f, p.z + v.z * 0.6f};
        EXPECT_NEAR(glm::distance(meteors[0]->transform().position(), expected), 0.0f, 1e-4f) << "wave " << wave;
    }
}

TEST_F(MeteorShower, ScattersOverTheDeviationDiscAroundTheLeadPoint) {
    const glm::vec3 v{6.0f, 0.0f, -2.0f};
    const float deviation = 2.5f;
    TwoCars(v);
    Begin(Config({3, 3}, {0.6f, 0.6f}, 1.0f, deviation, 0.3f, 1.2f));
    float farthest = 0.0f;
    glm::vec2 mean{0.0f};
    int count = 0;
    for (int wave = 0; wave < 30; ++wave)
        for (MeteorPoolable* m : NextWave()) {
            const glm::vec3 at = m->transform().position();
            // Taking the lead point away leaves the scatter alone, which can then be measured from
            // the centre of the disc.
            const glm::vec3 lead = player.rb->position() + v * 0.6f;
            const glm::vec2 off{at.x - lead.x, at.z - lead.z};
            EXPECT_LE(glm::length(off), deviation + 1e-4f);
            EXPECT_FLOAT_EQ(at.y, 0.1f);
            farthest = std::max(farthest, glm::length(off));
            mean += off;
            ++count;
        }
    ASSERT_EQ(count, 90);
    // If the scatter is even over the disc, one meteor stays within 0.8 of the radius with a
    // chance of 0.64, so 90 of them practically never all do.
    EXPECT_GT(farthest, 0.8f * deviation) << "the scatter reaches across the disc";
    EXPECT_LT(glm::length(mean / static_cast<float>(count)), 0.5f) << "centred on the lead point";
}

TEST_F(MeteorShower, ChanceZeroAimsEveryMeteorAtTheOpponent) {
    TwoCars({}, {30.0f, 0.5f, -20.0f});
    Begin(Config({2, 2}, {0.6f, 0.6f}, 0.0f, 1.0f));
    for (int wave = 0; wave < 10; ++wave)
        for (MeteorPoolable* m : NextWave()) {
            const glm::vec3 at = m->transform().position();
            // The opponent stands still, so there is no lead and the deviation of 1 bounds the
            // distance. The player at the origin is about 36 away, so a meteor aimed there would
            // fail clearly.
            EXPECT_LE(glm::distance(glm::vec2(at.x, at.z), glm::vec2(30.0f, -20.0f)), 1.0f + 1e-4f);
        }
}

// Both ranges run from x to y: meteors in a wave, and seconds between waves.
struct WaveCase {
    glm::ivec2 count;
    glm::vec2 delay;
};

// The parameter comes in through WithParamInterface because MeteorShower is already a Test;
// TestWithParam would bring in a second Test base.
class MeteorWaves : public MeteorShower, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(MeteorWaves, AreCountedAndTimedFromTheConfig) {
    const WaveCase c = GetParam();
    TwoCars();
    Begin(Config(c.count, c.delay));
    std::set<int> counts;
    float shortest = 1e9f, longest = 0.0f;
    for (int wave = 0; wave < 30; ++wave) {
        // Read before NextWave, which returns once this time has been replaced by that of the
        // following wave.
        const float due = d.meteors->nextMeteorSpawnTimestamp;
        const std::vector<MeteorPoolable*> meteors = NextWave();
        const float now = Time::time();
        EXPECT_GE(now, due - 1e-4f);
        EXPECT_LT(now, due + static_cast<float>(Duel::DT) + 1e-4f) << "a wave falls in the first frame it is due";
        const float delay = d.meteors->nextMeteorSpawnTimestamp - now;  // timed from this wave's start
        shortest = std::min(shortest, delay);
        longest = std::max(longest, delay);
        counts.insert(static_cast<int>(meteors.size()));
    }
    EXPECT_GE(shortest, c.delay.x - 1e-4f);
    EXPECT_LE(longest, c.delay.y + 1e-4f);
    if (c.delay.x != c.delay.y) {
        // Delays must use the range and not cluster: for 0.5 to 1.5 s, the longest and shortest of
        // the 30 have to differ by more than 0.5 s.
        EXPECT_GT(longest - shortest, 0.5f * (c.delay.y - c.delay.x));
    }
    std::set<int> expected;
    for (int n = c.count.x; n <= c.count.y; ++n) expected.insert(n);
    EXPECT_EQ(counts, expected) << "every count of the range, both ends included, and no other";
    if (c.count.y == 0) {
        // The pool still queues its full starting stock, so the empty waves did not even borrow a
        // meteor.
        EXPECT_EQ(d.pools->GetPool(MeteorRecipe())->QueuedCount(), static_cast<std::size_t>(MeteorTemplateSettings::STARTING_POOL_SIZE))
            << "no meteor taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Configs, MeteorWaves,
                         ::testing::Values(WaveCase{{2, 2}, {1.0f, 1.0f}},   // always two, every second
                                           WaveCase{{0, 0}, {0.6f, 0.6f}},   // waves come, none falls
                                           WaveCase{{1, 3}, {0.5f, 1.5f}}));

TEST_F(MeteorShower, ShadesTheSceneAndFlashesTheBannerThenShadesBackWhenTheLevelEnds) {
    TwoCars();
    // Kept before the shower begins, since the shade is about to change and has to come back to
    // this value.
    const glm::vec4 authored = d.ambiance->shadeColor;
    Image* banner = d.meteors->surviveImage.Get();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->gameObject().activeSelf()) << "hidden outside its animation";
    // Waves of no meteors, so the shade and the banner are watched alone.
    Begin(Config({0, 0}, {5.0f, 5.0f}));
    EXPECT_TRUE(d.meteors->isDueling);
    EXPECT_TRUE(banner->gameObject().activeSelf());
    auto* group = banner->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    d.Step(13);  // 0.26 s
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    d.Step(13);  // 0.52 s
    EXPECT_EQ(d.ambiance->shadeColor, d.meteors->duelShadeColor) << "in 0.5 s";
    EXPECT_EQ(Shader::GetGlobalColor("_zembaAmbiance_shadeColor"), d.meteors->duelShadeColor) << "published";
    d.Step(50);  // 1.52 s: the fade out has run
    EXPECT_FALSE(banner->gameObject().activeSelf());
    // The banner grows from 0.5 to 1 over 2 s. At 1.52 s the ease is 1 - (1 - 0.76)^2 = 0.9424,
    // which makes the scale about 0.971.
    EXPECT_NEAR(banner->transform().localScale().x, 0.5f + 0.5f * Evaluate(Ease::OutQuad, 1.52f / 2.0f), 1e-4f);

    d.game->EndGame(true);
    EXPECT_FALSE(d.meteors->isDueling);
    d.Step(25);  // halfway back
    EXPECT_GT(d.meteors->shadeAmount(), 0.05f);
    EXPECT_LT(d.meteors->shadeAmount(), 0.95f);
    // 25 and 26 steps of 0.02 s make 1.02 s, just past the 1 s the shade takes to return.
    d.Step(26);
    EXPECT_EQ(d.ambiance->shadeColor, authored) << "the scene's own shade, as authored, after 1 s";
}

TEST_F(MeteorShower, TheCircleClosesOverTheWarningThenTheRockFallsBurstsAndGoesBack) {
    TwoCars();
    // Taken straight from the pool with no shower running, so this is the one meteor in play and
    // its timing comes from the arguments alone.
    auto* m = d.pools->Request<MeteorPoolable>(MeteorRecipe());
    ASSERT_NE(m, nullptr);
    m->transform().SetPosition({3, 0.1f, 4});
    GameObject& circle = m->circleRenderer->gameObject();
    GameObject& rock = m->meteorTransform->gameObject();
    EXPECT_FALSE(circle.activeSelf());
    EXPECT_FALSE(rock.activeSelf());
    const float indicator = 0.5f, fall = 0.4f, dt = static_cast<float>(Duel::DT);
    m->StartFalling(indicator, fall, 10.0f);

    // Staggered by up to 0.25 s.
    int waited = 0;
    // The step limit keeps a circle that never appears from hanging the test. A stagger of 0.25 s
    // is 12.5 frames, so it shows by the 13th step, and the bound of 14 leaves one to spare.
    while (!circle.activeSelf() && waited < 20) {
        d.Step();
        ++waited;
    }
    EXPECT_GE(waited, 1) << "never in the frame it was started";
    EXPECT_LE(waited, 14);
    std::vector<float> lengths;
    while (circle.activeSelf() && lengths.size() < 100) {
        // Sampled before stepping, so the first entry is the circle as it appears, at length 0.
        lengths.push_back(m->circleLength());
        EXPECT_EQ(m->circleRenderer->propertyBlock().GetFloat("_CircleLength"), m->circleLength()) << "on the renderer";
        EXPECT_FALSE(rock.activeSelf());
        d.Step();
    }
    // 0, dt / indicator, 2 dt / indicator, ... while the warning runs, then one frame at 1.
    ASSERT_GE(lengths.size(), 26u);
    // A warning of 0.5 s is 25 frames, k = 0 to 24, plus the closing frame at 1. The 27th entry
    // allows for rounding in the summed time. In the loop below, k = 5 gives 5 * 0.02 / 0.5 = 0.2.
    ASSERT_LE(lengths.size(), 27u);
    EXPECT_FLOAT_EQ(lengths.back(), 1.0f);
    for (std::size_t k = 0; k + 1 < lengths.size(); ++k) EXPECT_NEAR(lengths[k], static_cast<float>(k) * dt / indicator, 1e-4f) << k;
    // The entry before the last is still short of 1, so the full circle shows for a single frame.
    EXPECT_LT(lengths[lengths.size() - 2], 1.0f);

    // One frame with neither, then the rock comes down the diagonal at an even pace.
    EXPECT_FALSE(rock.activeSelf());
    d.Step();
    ASSERT_TRUE(rock.activeSelf());
    std::vector<float> heights;
    while (m->phase() == MeteorPoolable::Phase::Falling && heights.size() < 100) {
        heights.push_back(glm::length(m->meteorTransform->localPosition()));
        d.Step();
    }
    ASSERT_GE(heights.size(), 20u);
    ASSERT_LE(heights.size(), 21u);
    // The length of the local position is the rock's distance from its landing point. It starts at
    // 40 and shrinks evenly over the 20 frames of the fall: at k = 10 it is 40 * (1 - 0.5) = 20.
    for (std::size_t k = 0; k < heights.size(); ++k) EXPECT_NEAR(heights[k], 40.0f * (1.0f - static_cast<float>(k) * dt / fall), 1e-3f) << k;
    EXPECT_EQ(m->phase(), MeteorPoolable::Phase::Blast);
    EXPECT_EQ(m->meteorTransform->localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(m->meteorExplosionFX->isPlaying());

    // 148 steps are 2.96 s, just inside the 3 s blast; the return must then come within three more
    // steps.
    d.Step(148);
    EXPECT_FALSE(m->insidePool) << "the blast plays out for 3 s";
    EXPECT_TRUE(d.StepUntil([&] { return m->insidePool; }, 3));
    EXPECT_FALSE(m->gameObject().activeSelf());
    // Going back to the pool resets the circle and lifts the rock to its start, so the next meteor
    // taken does not begin with this one's end state.
    EXPECT_EQ(m->circleLength(), 0.0f);
    EXPECT_EQ(m->meteorTransform->localPosition(), MeteorPoolable::ROCK_START);
}

TEST_F(MeteorShower, ALevelThatEndsDuringTheWarningLetsTheCircleCloseButNoRockFall) {
    TwoCars();
    auto* m = d.pools->Request<MeteorPoolable>(MeteorRecipe());
    m->StartFalling(1.0f, 0.5f, 10.0f);
    // Ends the level with the circle visibly under way, past the stagger but well before the 1 s
    // warning is over.
    ASSERT_TRUE(d.StepUntil([&] { return m->circleLength() > 0.3f; }, 100));
    d.game->EndGame(false);
    float longest = 0.0f;
    bool rockSeen = false;
    for (int i = 0; i < 300 && !m->insidePool; ++i) {
        // Sampled on each frame before the step, because the return to the pool sets the length
        // back to 0 and a look afterwards would miss the full circle.
        longest = std::max(longest, m->circleLength());
        rockSeen |= m->meteorTransform->gameObject().activeSelf();
        d.Step();
    }
    EXPECT_FLOAT_EQ(longest, 1.0f) << "the circle completes";
    EXPECT_FALSE(rockSeen);
    EXPECT_FALSE(m->meteorExplosionFX->isPlaying());
    EXPECT_TRUE(m->insidePool) << "and the meteor goes back to its pool";
}

// The shower needs the player's car and a second car; the arena's trigger may fire without them.
TEST_F(MeteorShower, AskedWhileThePlayersCarIsAWreckItBeginsOnceTheCarRespawns) {
    TwoCars();
    player.Wreck();
    ASSERT_EQ(d.registry->GetPlayerVehicle(), nullptr);
    // Counted before the request, to show below that a waiting shower has not yet subscribed to
    // the level's end.
    const std::size_t endListeners = d.game->LevelEndedEvent.ListenerCount();
    Begin(Config({1, 1}, {0.5f, 0.5f}));
    EXPECT_FALSE(d.meteors->isDueling);
    EXPECT_TRUE(d.meteors->isWaitingForCars);
    EXPECT_EQ(d.game->LevelEndedEvent.ListenerCount(), endListeners);
    // 2 s, time for several waves at a 0.5 s delay had the shower begun.
    d.Step(100);
    EXPECT_TRUE(d.MeteorsOut().empty());
    EXPECT_FALSE(d.meteors->surviveImage->gameObject().activeSelf());

    player.unit->Respawn();
    // One frame is enough for the waiting shower to find both cars and begin, without a second
    // request.
    d.Step();
    EXPECT_TRUE(d.meteors->isDueling);
    EXPECT_FALSE(d.meteors->isWaitingForCars);
    EXPECT_EQ(d.meteors->player.Get(), player.rb);
    EXPECT_EQ(d.meteors->opponent.Get(), opponent.rb);
    EXPECT_TRUE(d.meteors->surviveImage->gameObject().activeSelf());
    EXPECT_EQ(NextWave().size(), 1u);
}

TEST_F(MeteorShower, WithOneCarLeftItNeverBeginsAndStopsWaitingWhenTheLevelEnds) {
    player = MakeLightCar("Player", {0, 0.5f, 0}, true);
    d.game->StartGame();
    d.Step();
    Begin(Config({1, 1}, {0.5f, 0.5f}));
    // The request keeps waiting rather than failing, but no amount of waiting makes up for the
    // missing second car.
    d.Step(100);
    EXPECT_FALSE(d.meteors->isDueling);
    EXPECT_TRUE(d.MeteorsOut().empty());
    d.game->EndGame(true);
    d.Step();
    EXPECT_FALSE(d.meteors->isWaitingForCars);
    // Now there would be two cars, so the ended level is the one thing left that keeps the shower
    // from starting.
    opponent = MakeLightCar("Late", {5, 0.5f, 0}, false);
    d.Step(10);
    EXPECT_FALSE(d.meteors->isDueling) << "not after the level has ended";
}

TEST_F(MeteorShower, IgnoredBeforeTheLevelRunsAndOnceTheShowerRuns) {
    player = MakeLightCar("Player", {0, 0.5f, 0}, true);
    opponent = MakeLightCar("Opponent", {5, 0.5f, 0}, false);
    // Both cars are present here, so what stops the request is the level that has not started.
    // Unlike a request made while a car is missing, it is not remembered.
    d.Step();
    Begin(Config({1, 1}, {0.5f, 0.5f}));
    EXPECT_FALSE(d.meteors->isDueling);
    EXPECT_FALSE(d.meteors->isWaitingForCars);
    d.game->StartGame();
    const std::size_t endListeners = d.game->LevelEndedEvent.ListenerCount();
    Begin(Config({1, 1}, {0.5f, 0.5f}));
    const float due = d.meteors->nextMeteorSpawnTimestamp;
    Begin(Config({1, 1}, {0.5f, 0.5f}));
    EXPECT_TRUE(d.meteors->isDueling);
    EXPECT_EQ(d.meteors->nextMeteorSpawnTimestamp, due);
    // One listener more after two requests: the second did not subscribe to the level's end again.
    EXPECT_EQ(d.game->LevelEndedEvent.ListenerCount(), endListeners + 1);
}

}  // namespace
}  // namespace zemba
