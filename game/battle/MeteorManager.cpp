/*
 * Starts, times and ends the meteor shower of a duel. BeginMeteorShower either starts it through
 * TryBegin or sets isWaitingForCars, which makes Update try again each frame. TryBegin fixes the
 * two target bodies and the settings, subscribes to the level's end and starts the shade and
 * banner tweens; from then on Update launches a wave whenever the timestamp passes. OnLevelEnded
 * stops the waves and fades the shade back, and both fades write through ApplyShade, which keeps
 * the current fraction in shade.
 */
#include "game/battle/MeteorManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/random/Random.h"
#include "engine/ui/CanvasGroup.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/battle/BattleTweens.h"
#include "game/battle/MeteorPoolable.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/rendering/AmbianceManager.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace tw = battle_tweens;

// At chance 1 even a draw of 1 passes, as 0.99 < 1; at chance 0 no draw passes, as 0 < 0 is false.
bool MeteorManager::AimsAtPlayer(float draw, float playerAimChance) { return draw * AIM_DRAW_SCALE < playerAimChance; }

glm::vec3 MeteorManager::LandingPoint(glm::vec3 targetPosition, glm::vec3 targetVelocity, float fallDuration, glm::vec2 scatter) {
    // A car at x = 10 moving at 6 along x, with a fall of 1 s, gives x = 13 before scatter. The
    // height of this point is dropped below.
    const glm::vec3 ahead = targetPosition + targetVelocity * fallDuration * 0.5f;
    return {ahead.x + scatter.x, LANDING_HEIGHT, ahead.z + scatter.y};
}

glm::vec4 MeteorManager::ShadeAt(glm::vec4 base, glm::vec4 duel, float x) {
    const float k = Math::Clamp01(x);
    return base * (1.0f - k) + duel * k;  // exactly `base` at 0 and `duel` at 1
}

void MeteorManager::Awake() {
    MonoSingleton::Awake();
    if (Image* banner = surviveImage.Get()) banner->gameObject().SetActive(false);
}

void MeteorManager::OnDestroy() {
    // Unsubscribes from the game that was subscribed to, not from whatever instance() returns at
    // teardown.
    if (GameManager* game = subscribedGame.Get()) game->LevelEndedEvent.Remove(this, &MeteorManager::OnLevelEnded);
    subscribedGame.Reset();
}

void MeteorManager::BeginMeteorShower() {
    const GameManager* game = GameManager::instance();
    // A request made while no level runs is dropped, not kept for later.
    if (!game || !game->isLevelActive || isDueling) return;
    if (!TryBegin()) isWaitingForCars = true;
}

bool MeteorManager::TryBegin() {
    BattleElementsManager* registry = BattleElementsManager::instance();
    VehicleUnit* playerUnit = registry ? registry->GetPlayerVehicle() : nullptr;
    // Asked before any random pick, so a wait does not move the shared random sequence.
    if (!playerUnit || !playerUnit->rb || registry->GetActiveVehicleCount() < 2) return false;

    // No step from here on returns false, so the state can be changed now. The game is used
    // unchecked because both callers have just found it present with its level active.
    GameManager* game = GameManager::instance();
    isWaitingForCars = false;
    isDueling = true;
    game->LevelEndedEvent.Add(this, &MeteorManager::OnLevelEnded);
    subscribedGame = game;

    // The shower works on its own copy, so a change to levelMeteorConfig does not reach a shower
    // that is already running.
    meteorConfig = levelMeteorConfig;
    nextMeteorSpawnTimestamp = Time::time() + Random::Range(meteorConfig.spawnDelayRandomization.x, meteorConfig.spawnDelayRandomization.y);
    player = playerUnit->rb;
    VehicleUnit* opponentUnit = registry->GetRandomVehicleExcluding(playerUnit);
    opponent = opponentUnit ? opponentUnit->rb : nullptr;

    if (!meteorRecipe) {
        Debug::LogError("MeteorManager '" + gameObject().name() + "': no meteor recipe; the shower falls no meteors.");
    }

    // Read before the tween starts, because ApplyShade overwrites the ambiance's colour with a mix
    // that begins at this base.
    if (const AmbianceManager* ambiance = AmbianceManager::instance()) baseShadeColor = ambiance->shadeColor;
    // A fade-out may still be running; two tweens would both write shade.
    shadeTween.Kill();
    shadeTween = World::Current()
                     .tweens()
                     .To<float>(this, [this] { return shade; }, [this](float x) { ApplyShade(x); }, 1.0f, SHADE_IN_DURATION)
                     .From(0.0f);
    PlayBanner();
    return true;
}

void MeteorManager::ApplyShade(float x) {
    shade = Math::Clamp01(x);
    AmbianceManager* ambiance = AmbianceManager::instance();
    if (!ambiance) return;
    ambiance->shadeColor = ShadeAt(baseShadeColor, duelShadeColor, shade);
    ambiance->ApplyParams();
}

void MeteorManager::OnLevelEnded() {
    if (GameManager* game = subscribedGame.Get()) game->LevelEndedEvent.Remove(this, &MeteorManager::OnLevelEnded);
    subscribedGame.Reset();
    isDueling = false;
    shadeTween.Kill();
    // There is no From here, unlike the fade-in: the shade returns from wherever it stands, so a
    // level that ends halfway through the darkening shows no jump.
    shadeTween = World::Current().tweens().To<float>(this, [this] { return shade; }, [this](float x) { ApplyShade(x); }, 0.0f,
                                                     SHADE_OUT_DURATION);
}

void MeteorManager::PlayBanner() {
    Image* banner = surviveImage.Get();
    if (!banner) return;
    banner->gameObject().SetActive(true);
    TweenEngine& tweens = World::Current().tweens();
    Transform* node = &banner->transform();
    // Every tween targets the banner or its transform, so they go with it.
    tweens.To<float>(banner, [banner] { return tw::WholeAlpha(*banner); }, [banner](float a) { tw::SetWholeAlpha(*banner, a); }, 1.0f,
                     BANNER_FADE_IN)
        .From(0.0f);
    tweens.To<glm::vec3>(node, [node] { return node->localScale(); }, [node](glm::vec3 s) { node->SetLocalScale(s); }, glm::vec3(1.0f),
                         BANNER_GROW)
        .From(glm::vec3(BANNER_START_SCALE));
    // The delay counts from the banner's start, so this fade runs from 1.0 s to 1.5 s and the
    // banner is switched off while the 2 s growth is still under way.
    tweens.To<float>(banner, [banner] { return tw::WholeAlpha(*banner); }, [banner](float a) { tw::SetWholeAlpha(*banner, a); }, 0.0f,
                     BANNER_FADE_OUT)
        .SetDelay(BANNER_HOLD)
        .OnComplete([banner] { banner->gameObject().SetActive(false); });
}

void MeteorManager::Update() {
    if (isWaitingForCars) {
        const GameManager* game = GameManager::instance();
        // The wait is given up with the level, so a car that respawns afterwards cannot start a
        // shower.
        if (!game || !game->isLevelActive) isWaitingForCars = false;
        else TryBegin();
    }
    if (!isDueling || Time::time() < nextMeteorSpawnTimestamp) return;
    // Counted from now and not from the old timestamp, so a long frame is followed by one wave,
    // not by several catching up.
    nextMeteorSpawnTimestamp = Time::time() + Random::Range(meteorConfig.spawnDelayRandomization.x, meteorConfig.spawnDelayRandomization.y);
    SpawnWave();
}

void MeteorManager::SpawnWave() {
    const glm::ivec2 counts = meteorConfig.countRandomization;
    // The pair may be written in either order, and the 1 is added because the integer range leaves
    // out its upper bound: (2, 4) gives 2, 3 or 4 meteors.
    const int count = Random::Range(std::min(counts.x, counts.y), std::max(counts.x, counts.y) + 1);
    PoolingManager* pools = PoolingManager::instance();
    for (int i = 0; i < count; ++i) {
        // Both picks come before the checks that may skip the meteor, so a meteor that cannot fall
        // still makes the same random picks as one that can.
        const bool atPlayer = AimsAtPlayer(Random::value(), meteorConfig.playerAimChance);
        const glm::vec2 scatter = Random::insideUnitCircle() * meteorConfig.deviation;
        Rigidbody* target = atPlayer ? player.Get() : opponent.Get();
        if (!target) target = atPlayer ? opponent.Get() : player.Get();
        if (!target || !pools || !meteorRecipe) continue;
        auto* meteor = pools->Request<MeteorPoolable>(*meteorRecipe);
        if (!meteor) continue;
        // Placed before the fall starts, since this position is also the centre of the blast.
        meteor->transform().SetPosition(LandingPoint(target->position(), target->velocity(), meteorConfig.fallDuration, scatter));
        meteor->StartFalling(meteorConfig.indicatorDuration, meteorConfig.fallDuration, meteorConfig.damageRatio);
    }
}

}  // namespace zemba
