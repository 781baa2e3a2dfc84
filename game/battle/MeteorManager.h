// The duel arena's meteor shower. Once it begins the scene's shade darkens to duelShadeColor, a
// survive banner flashes, and waves of meteors fall around the player's car and one opponent until
// the level ends; how often, how many, how well aimed and how hard come from the level's
// MeteorConfig. Nothing in the game's code begins it: the arena's authored trigger calls
// BeginMeteorShower.
//
// Decisions:
// - The shower needs the player's car and a second car. The trigger may fire while the player's car
//   is a wreck waiting for a respawn, or with one car left; the shower then waits, and begins on the
//   first frame both cars are in play while the level is still running.
// - The shade runs from the scene's own shade colour (taken when the shower begins) to
//   duelShadeColor and back, so the scene looks as authored once the shower is over.
// - A meteor aimed at a car whose body has gone falls at the other car; with neither it does not fall.
// - The banner fades as a whole (its canvas group, when it has one), text included.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "game/battle/BattleRecords.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class GameManager;
struct PoolRecipe;

class MeteorManager : public MonoSingleton<MeteorManager> {
public:
    static constexpr float SHADE_IN_DURATION = 0.5f;
    static constexpr float SHADE_OUT_DURATION = 1.0f;
    static constexpr float BANNER_FADE_IN = 0.25f;
    static constexpr float BANNER_GROW = 2.0f;
    static constexpr float BANNER_HOLD = 1.0f;
    static constexpr float BANNER_FADE_OUT = 0.5f;
    static constexpr float BANNER_START_SCALE = 0.5f;
    static constexpr float LANDING_HEIGHT = 0.1f;
    // The aim draw is scaled by this before the comparison, so a chance of 1 always aims at the player.
    static constexpr float AIM_DRAW_SCALE = 0.99f;

    // ---- authored ----
    glm::vec4 duelShadeColor{0.42f, 0.3f, 0.4f, 1.0f};  // sRGB, the shade at full duel
    Ref<Image> surviveImage;                           // inactive outside its animation
    const PoolRecipe* meteorRecipe = nullptr;          // a data asset; its template carries a MeteorPoolable
    // The running level's meteor settings, handed over by the arena set-up before play.
    MeteorConfig levelMeteorConfig;

    // ---- run time ----
    bool isDueling = false;
    bool isWaitingForCars = false;  // asked to begin while the player's car or its opponent was missing
    float nextMeteorSpawnTimestamp = 0.0f;  // game time of the next wave
    Ref<Rigidbody> player;
    Ref<Rigidbody> opponent;
    MeteorConfig meteorConfig;  // the copy the running shower uses

    // Begins the shower; nothing while the level is not running or once the shower runs.
    void BeginMeteorShower();

    // Whether a meteor goes at the player: draw is uniform in [0, 1].
    static bool AimsAtPlayer(float draw, float playerAimChance);
    // Where a meteor aimed at a car lands: ahead of it by half the fall (where the car will be midway
    // through the fall), moved by `scatter` (a point of the deviation disc, x and z), on the ground.
    static glm::vec3 LandingPoint(glm::vec3 targetPosition, glm::vec3 targetVelocity, float fallDuration, glm::vec2 scatter);
    // The shade colour at duel fraction x (clamped to [0, 1]) between `base` and `duel`, all four channels.
    static glm::vec4 ShadeAt(glm::vec4 base, glm::vec4 duel, float x);

    float shadeAmount() const { return shade; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool TryBegin();
    void SpawnWave();
    void ApplyShade(float x);
    void OnLevelEnded();
    void PlayBanner();

    float shade = 0.0f;
    glm::vec4 baseShadeColor{1.0f};
    TweenHandle shadeTween;
    Ref<GameManager> subscribedGame;
};

}  // namespace zemba
