// A car's roof turret, which aims and fires on its own. After every frame's updates it looks for the
// nearest living enemy car in a sphere around it that the muzzle can see; every frame it swings its
// active model (a TurretPoser) toward that car, leading it (or, on guided turrets, sometimes firing a
// homing shot instead), and fires pooled projectiles at the configuration's interval until the clip is
// empty, then reloads. The turret sits on a child of the car's root, so the car can hide it while it
// is a wreck; one poser per turret type sits below it, and Initialize shows the car's own.
//
// The search allocates nothing: one collider buffer shared by every turret and a reused candidate list.
// It tests line of sight nearest car first and stops at the first it sees, so the target is the nearest
// car in sight without a ray to every car in range.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/turret/TurretConfiguration.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class Collider;
class GameManager;
class TurretPoser;
class TurretProjectilePoolable;
class VehicleUnit;

class TurretController : public Component {
public:
    static constexpr std::size_t SENSOR_CACHE_SIZE = 100;
    // A target is kept until it is this many times sensorRadius away.
    static constexpr float TARGET_KEEP_FACTOR = 1.05f;
    // Seconds of the target's velocity a perfectly accurate turret leads by.
    static constexpr float LEAD_TIME = 0.25f;
    // Largest aim wobble on x and z of a turret with accuracy 0, world units.
    static constexpr float MAX_WOBBLE = 1.25f;

    // Colliders of the last search, shared by every turret (main thread only); beyond 100 are ignored.
    static inline std::array<Collider*, SENSOR_CACHE_SIZE> sensorCache{};

    Event<TurretController*, float> ReloadStartedEvent;  // (this, game time the reload started)
    Event<TurretController*, TurretProjectilePoolable*> ProjectileLaunchedEvent;

    // ---- authored per car template ----
    std::vector<TurretType> guidedTypes;  // the turret types whose shots may home on this car
    float reloadCooldown = 1.5f;  // seconds
    float sensorRadius = 25.0f;   // world units; also the range circle's radius
    std::uint32_t aimMask = 0;          // layers of the colliders the search finds (cars)
    std::uint32_t environmentMask = 0;  // layers that block line of sight
    const TurretConfigurationDatabaseSO* configDatabase = nullptr;  // data asset

    // ---- run time ----
    bool guided = false;  // set by Initialize: shots may home instead of leading the target
    const TurretConfiguration* configuration = nullptr;  // data asset, set by Initialize
    bool isReloading = false;
    int currentBullets = 0;
    float damage = 0.0f;
    float reloadStartTimestamp = 0.0f;
    float nextShootTimestamp = 0.0f;
    glm::vec3 cachedPos{0.0f};
    glm::vec3 aimPoint{0.0f};  // world: where the turret aimed this frame, lead and wobble included
    Ref<VehicleUnit> activeTarget;
    Ref<TurretPoser> activePoser;

    // Once, by car assembly, before the car's first frame: the configuration of the turret type (the
    // machine gun's, with one warning, for a type the database has none for), whether it is guided, the
    // damage per shot, a full clip, and the poser of that type shown at the chassis' mount point.
    void Initialize(ChassisType chassisType, TurretType turretType, float damagePerShot);

    VehicleUnit* ownUnit() const;  // the own car, among the ancestors
    // The living enemy cars in the sphere at the last search, nearest first, in sight or not.
    const std::vector<VehicleUnit*>& targetsInRadius() const { return candidates; }

    void Awake() override;
    void Start() override;
    void Update() override;      // aiming and firing
    void LateUpdate() override;  // target search
    void OnDestroy() override;

private:
    bool LevelActive() const;
    void SearchTarget();
    void AimAndFire();
    void Fire(VehicleUnit& target);
    void OnOwnDestroyed(VehicleUnit*);
    void OnOwnRespawned(VehicleUnit*);
    void OnLevelEnded();

    Ref<VehicleUnit> ownVehicle;
    Ref<GameManager> levelEndSource;  // the manager whose level-ended event we listen to
    bool reportedNoPool = false;
    std::vector<VehicleUnit*> candidates;  // scratch of the last search, emptied by the next
    std::vector<float> candidateDistances;  // theirs, squared, from cachedPos
    // The car of each entry of sensorCache (none for the own car, the dead and bodies without one).
    static inline std::array<VehicleUnit*, SENSOR_CACHE_SIZE> sensorUnits{};
};

}  // namespace zemba
