/*
 * Runs a turret: it picks a target, turns the gun towards it and fires pooled projectiles in clips
 * with a reload between them. Initialize must run first, since it sets the configuration and the
 * active poser that aiming depends on. SearchTarget stores the nearest living car in sight in
 * activeTarget, and AimAndFire follows that car, drops it when it is dead or too far, and calls
 * Fire once the reload, the firing interval and the gun's direction allow. Events from the own
 * vehicle switch the turret's object off and on, and the end of the level clears the target.
 */
#include "game/turret/TurretController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Noise.h"
#include "engine/random/Random.h"
#include "game/framework/GameManager.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/turret/TurretPlacer.h"
#include "game/turret/TurretPoser.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace {

// Room reserved up front so that ordinary searches need not allocate; it is no limit, and the
// lists grow past it.
constexpr std::size_t CANDIDATE_CAPACITY = 10;
// The wobble samples the noise along lines half a cell off its lattice, where it never flattens out
// (on a lattice line a quarter of the gradients contribute nothing).
constexpr float NOISE_LINE = 0.5f;

}  // namespace

void TurretController::Awake() {
    candidates.reserve(CANDIDATE_CAPACITY);
    candidateDistances.reserve(CANDIDATE_CAPACITY);
    ownVehicle = GetComponentInParent<VehicleUnit>(true);
    if (VehicleUnit* own = ownVehicle.Get()) {
        own->VehicleUnitDestroyedEvent.Add(this, &TurretController::OnOwnDestroyed);
        own->VehicleUnitRespawnedEvent.Add(this, &TurretController::OnOwnRespawned);
    }
}

void TurretController::Start() {
    // The manager is remembered so that OnDestroy unsubscribes from the very one subscribed to
    // here, whatever instance() returns by then.
    levelEndSource = GameManager::instance();
    if (GameManager* game = levelEndSource.Get()) game->LevelEndedEvent.Add(this, &TurretController::OnLevelEnded);
}

void TurretController::OnDestroy() {
    if (VehicleUnit* own = ownVehicle.Get()) {
        own->VehicleUnitDestroyedEvent.Remove(this, &TurretController::OnOwnDestroyed);
        own->VehicleUnitRespawnedEvent.Remove(this, &TurretController::OnOwnRespawned);
    }
    if (GameManager* game = levelEndSource.Get()) game->LevelEndedEvent.Remove(this, &TurretController::OnLevelEnded);
}

VehicleUnit* TurretController::ownUnit() const { return ownVehicle.Get(); }

// The vehicle's events stay subscribed while the object is inactive, since they are removed only
// in OnDestroy; that is what lets the respawn handler switch it on again.
void TurretController::OnOwnDestroyed(VehicleUnit*) { gameObject().SetActive(false); }
void TurretController::OnOwnRespawned(VehicleUnit*) { gameObject().SetActive(true); }
void TurretController::OnLevelEnded() { activeTarget.Reset(); }

// Sets the turret up for one chassis and turret type. The configuration is kept as a pointer into
// the database, so a database given through configDatabase must outlive its use here.
void TurretController::Initialize(ChassisType chassisType, TurretType turretType, float damagePerShot) {
    const TurretConfigurationDatabaseSO& database = configDatabase ? *configDatabase : TurretConfigurationDatabaseSO::Shared();
    configuration = database.ConfigurationOrMachineGun(turretType);
    damage = damagePerShot;
    if (!configuration) {
        Debug::LogError("TurretController on '" + gameObject().name() + "': no turret configuration at all; the turret stays idle.");
        return;
    }
    currentBullets = configuration->parameters.clipSize;
    guided = std::find(guidedTypes.begin(), guidedTypes.end(), configuration->type) != guidedTypes.end();

    Transform* mount = nullptr;
    if (const TurretPlacer* placer = GetComponentInChildren<TurretPlacer>(true)) mount = placer->GetParentForChassis(chassisType);
    if (!mount)
        Debug::LogWarning("TurretController on '" + gameObject().name() + "': no mount point for chassis " +
                          std::to_string(static_cast<int>(chassisType)) + "; the turret stays where its template put it.");

    std::vector<TurretPoser*> posers;
    GetComponentsInChildren(posers, true);
    // Cleared before the loop because the loop takes the first matching poser only while this is
    // empty. If none matches it stays empty, and both searching and aiming return at once.
    activePoser.Reset();
    for (TurretPoser* poser : posers) {
        // Compares with the type of the configuration found, not the one asked for, so a turret
        // that fell back to the machine gun also shows the machine gun.
        const bool mine = poser->type == configuration->type && !activePoser;
        poser->gameObject().SetActive(mine);
        if (!mine) continue;
        activePoser = poser;
        if (mount) poser->transform().SetPositionAndRotation(mount->position(), mount->rotation());
    }
}

bool TurretController::LevelActive() const {
    const GameManager* game = GameManager::instance();
    return game && game->isLevelActive;
}

void TurretController::Update() { AimAndFire(); }
void TurretController::LateUpdate() { SearchTarget(); }

// Replaces activeTarget only when a car is in sight. When none is, the earlier target stays, and
// AimAndFire decides by hit points and distance when to let it go.
void TurretController::SearchTarget() {
    const TurretPoser* poser = activePoser.Get();
    if (!LevelActive() || !poser) return;
    cachedPos = transform().position();
    candidates.clear();

    VehicleUnit* own = ownVehicle.Get();
    QueryFilter cars;
    cars.layerMask = aimMask;
    // The own car is never a candidate; leaving its colliders out keeps the shared buffer for others.
    cars.ignoreBody = own ? own->rb : nullptr;
    const int count = Physics::OverlapSphereNonAlloc(cachedPos, sensorRadius, sensorCache, cars);
    candidateDistances.clear();
    for (int i = 0; i < count; ++i) {
        VehicleUnit* unit = nullptr;
        ZembaMiscExtensions::TryGetRigidbodyComponent(sensorCache[static_cast<std::size_t>(i)], unit);
        if (unit == own || (unit && !(unit->currentHP > 0.0f))) unit = nullptr;
        // Runs parallel to sensorCache: entry i is the car that collider i belongs to, or null for
        // no car, the own car or a dead one. The sight test below uses it to find a car's
        // colliders again.
        sensorUnits[static_cast<std::size_t>(i)] = unit;
        // A car with several colliders turns up several times but becomes one candidate.
        if (!unit || std::find(candidates.begin(), candidates.end(), unit) != candidates.end()) continue;
        // Kept nearest first as they come (a handful at most).
        const glm::vec3 d = unit->transform().position() - cachedPos;
        // The squared distance sorts the same way as the distance and needs no square root.
        const float distance = glm::dot(d, d);
        // Walks back from the end past the farther cars. With 4 and 25 stored, a new 9 passes 25,
        // stops at 4 and goes in at index 1, giving 4, 9, 25. Both lists take the insert at the
        // same index and so stay matched.
        std::size_t at = candidates.size();
        while (at > 0 && candidateDistances[at - 1] > distance) --at;
        candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(at), unit);
        candidateDistances.insert(candidateDistances.begin() + static_cast<std::ptrdiff_t>(at), distance);
    }
    if (candidates.empty()) return;

    // The first one the muzzle can see any collider of is the target. Farther cars need no line of
    // sight once a nearer one is in sight, so an open arena costs one ray per search.
    const Transform* muzzle = poser->muzzle.Get();
    const glm::vec3 eye = muzzle ? muzzle->position() : poser->transform().position();
    QueryFilter sight;
    sight.layerMask = environmentMask;
    for (VehicleUnit* unit : candidates)
        for (int i = 0; i < count; ++i) {
            if (sensorUnits[static_cast<std::size_t>(i)] != unit) continue;
            // The line goes to the position of the collider's transform, and a hit on the
            // environment mask counts as cover. One clear collider is enough to choose the car.
            if (Physics::Linecast(eye, sensorCache[static_cast<std::size_t>(i)]->transform().position(), sight)) continue;
            activeTarget = unit;
            return;
        }
}

// Finishes a due reload first, so a new clip can be fired in the same call, then checks the
// target, aims and perhaps fires.
void TurretController::AimAndFire() {
    TurretPoser* poser = activePoser.Get();
    if (!poser || !configuration) return;
    const float now = Time::time();
    if (isReloading && now - reloadStartTimestamp > reloadCooldown) {
        isReloading = false;
        currentBullets = configuration->parameters.clipSize;
    guided = std::find(guidedTypes.begin(), guidedTypes.end(), configuration->type) != guidedTypes.end();
    }

    VehicleUnit* target = activeTarget.Get();
    if (!target || !LevelActive()) {
        poser->ResetPose();
        return;
    }
    const glm::vec3 targetPosition = target->transform().position();
    // Gives up the target without touching the pose; if no search has stored another by the next
    // call, the branch above resets it.
    if (!(target->currentHP > 0.0f) || glm::length(targetPosition - transform().position()) > sensorRadius * TARGET_KEEP_FACTOR) {
        activeTarget.Reset();
        return;
    }

    glm::vec3& aim = aimPoint;
    aim = targetPosition;
    if (!guided) {
        // Accuracy trades lead against wobble. At 0.6 the aim leads by 0.6 of the target's
        // velocity times LEAD_TIME and strays by up to 0.4 of MAX_WOBBLE; at 1 it leads fully
        // without wobble, and at 0 it wobbles fully without lead.
        const float a = configuration->parameters.accuracy;
        const glm::vec3 velocity = target->rb ? target->rb->velocity() : glm::vec3(0.0f);
        // noise - 0.5 spans [-0.5, 0.5]: times 2 x MAX_WOBBLE x (1 - a) gives up to MAX_WOBBLE either way.
        const float wobble = (1.0f - a) * 2.0f * MAX_WOBBLE;
        aim += velocity * a * LEAD_TIME;
        // Time is the moving coordinate, so the wobble drifts smoothly. Swapping the arguments for
        // z follows another line through the noise, so the two axes do not move together.
        aim.x += wobble * (PerlinNoise(now, NOISE_LINE) - 0.5f);
        aim.z += wobble * (PerlinNoise(NOISE_LINE, now) - 0.5f);
    }
    // Comes before the firing checks so that the gun keeps tracking its target through a reload
    // and between shots.
    poser->LookAt(aim);

    if (isReloading || nextShootTimestamp > now || !poser->LookingAtTarget()) return;
    Fire(*target);
}

// Expects a configuration and an active poser, both checked by AimAndFire, its caller.
void TurretController::Fire(VehicleUnit& target) {
    const TurretParams& params = configuration->parameters;
    const float now = Time::time();
    // The random number is drawn only for guided turrets, so an unguided shot takes nothing from
    // the random sequence.
    const bool homing = guided && Random::value() < params.accuracy;

    TurretProjectilePoolable* projectile = nullptr;
    PoolingManager* pools = PoolingManager::instance();
    if (pools && pools->GetPool(configuration->projectileRecipe)) {
        projectile = pools->Request<TurretProjectilePoolable>(configuration->projectileRecipe);
    } else if (!reportedNoPool) {
        // The scene's pools are authored: say it once, and keep the turret's rhythm without shots.
        reportedNoPool = true;
        Debug::LogError("TurretController on '" + gameObject().name() + "': the scene has no pool of '" +
                        configuration->projectileRecipe.poolablePrefab.name + "'; its shots are not fired.");
    }
    if (projectile) {
        const TurretPoser& poser = *activePoser.Get();
        const Transform& muzzle = poser.muzzle ? *poser.muzzle.Get() : poser.transform();
        VehicleUnit* own = ownVehicle.Get();
        projectile->Launch(own ? &own->gameObject() : nullptr, muzzle.position(), muzzle.rotation(), damage,
                           homing ? &target.transform() : nullptr);
    }

    // Counts from the moment of this shot, and one call fires at most once, so the interval
    // stretches to the next update: 0.15 s with updates 0.1 s apart gives a shot every 0.2 s.
    nextShootTimestamp = now + params.fireRate;
    // A clip of 12 runs out on its twelfth shot, which starts the reload. A shot that got no
    // projectile is counted as well.
    if (--currentBullets <= 0) {
        currentBullets = 0;
        isReloading = true;
        reloadStartTimestamp = now;
        ReloadStartedEvent.Invoke(this, now);
    }
    // Raised after the ammunition and reload state are updated, so on a clip's last shot listeners
    // hear of the reload before the launch.
    if (projectile) ProjectileLaunchedEvent.Invoke(this, projectile);
}

}  // namespace zemba
