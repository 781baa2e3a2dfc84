// Small hand-built worlds for the turret tests: the authored collision matrix, a started level, the
// pools turret fire needs, and cars reduced to what a turret sees: a floating body (no gravity, no
// wheels, so it keeps whatever velocity a test gives it) with hit points, a damage receiver and one box
// on the "Car" layer. Turrets are put on cars by the game's own AddTurret, from a rig and a database
// the test owns and may change.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretController.h"
#include "game/turret/TurretRig.h"
#include "game/turret/TurretTemplates.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba::test {

struct TestTarget {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    VehicleUnit* unit = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
    BoxCollider* box = nullptr;
    TurretController* turret = nullptr;

    glm::vec3 position() const { return root->transform().position(); }
    void Kill() const {
        CollisionDamage d;
        d.damage = unit->currentHP + 1.0f;
        receiver->TakeDamage(d);
    }
};

inline TurretProjectileTemplate TestProjectile(float speed = 40.0f) {
    TurretProjectileTemplate t;
    t.name = "TestShot";
    t.speed = speed;
    t.triggerRadius = 0.25f;
    t.environmentLayers = {"Environment"};
    t.vehicleLayers = {"Car"};
    return t;
}

class TurretTestWorld {
public:
    static constexpr double DT = 0.02;

    explicit TurretTestWorld(float projectileSpeed = 40.0f, int projectilesUpFront = 8) {
        Physics::SetCollisionMatrix(CollisionMatrix::Load(std::string(ZEMBA_CONTENT_DIR) + "/data/physics_layers.json"));
        carLayer = Physics::collisionMatrix().NameToLayer("Car");
        environmentLayer = Physics::collisionMatrix().NameToLayer("Environment");
        projectile = TestProjectile(projectileSpeed);
        for (int i = 0; i < PartTypeCount<TurretType>(); ++i) {
            TurretConfiguration c;
            c.type = static_cast<TurretType>(i);
            c.name = std::string(PartTypeName(c.type));
            c.projectileRecipe = PoolRecipe{"TestShot", projectilesUpFront, TurretProjectilePrefab(projectile)};
            c.parameters = {5, 0.1f, 1.0f};
            c.upgradeLevels = {{0, 10.0f}};
            database.configurations.push_back(std::move(c));
        }
        for (int i = 0; i < PartTypeCount<ChassisType>(); ++i)
            rig.turretLocations.push_back({static_cast<ChassisType>(i), {0.0f, 1.0f, 0.0f}, 0.0f});
        rig.guidedTypes.clear();
        rig.baseSmoothing = 1000.0f;  // turns all the way in one frame unless a test wants to watch
        rig.bodySmoothing = 1000.0f;
        rig.reloadCooldown = 0.5f;
        rig.sensorRadius = 20.0f;
        rig.aimLayers = {"Car"};
        rig.environmentLayers = {"Environment"};
        rig.groundLayers = {"Environment"};
        {
            CreationBatch batch;
            game = GameObject::Create("GameManager")->AddComponent<GameManager>();
            pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
            pools->poolRecipes = TurretPoolRecipes(database);
        }
        game->StartGame();
    }

    TurretConfiguration& Config(TurretType type) { return database.configurations[static_cast<std::size_t>(type)]; }
    Pool& ProjectilePool(TurretType type = TurretType::MachineGun) { return *pools->GetPool(Config(type).projectileRecipe); }
    Pool& EffectPool(const char* name) { return *pools->GetPool(*TurretEffectRecipe(name)); }
    static int Out(const Pool& pool) { return static_cast<int>(pool.CreatedCount() - pool.QueuedCount()); }

    TestTarget MakeCar(glm::vec3 position, float hp = 100.0f, glm::vec3 boxSize = glm::vec3(1.0f)) {
        TestTarget t;
        {
            CreationBatch batch;
            t.root = GameObject::Create("Car " + std::to_string(++cars));
            t.root->SetLayer(carLayer);
            t.root->transform().SetPosition(position);
            t.rb = t.root->AddComponent<Rigidbody>();
            t.rb->useGravity = false;
            t.rb->angularDrag = 0.0f;
            t.receiver = t.root->AddComponent<CollisionDamageReceiver>();
            t.unit = t.root->AddComponent<VehicleUnit>();
            GameObject* box = GameObject::Create("Box", &t.root->transform());
            box->SetLayer(carLayer);
            t.box = box->AddComponent<BoxCollider>();
            t.box->SetSize(boxSize);
        }
        t.unit->Initialize(hp);
        return t;
    }

    // A car with a turret of that type on chassis A (mounted 1 unit above the car's origin).
    TestTarget MakeShooter(glm::vec3 position, TurretType type = TurretType::MachineGun, float damage = 10.0f) {
        TestTarget t = MakeCar(position);
        {
            CreationBatch batch;
            t.turret = AddTurret(*t.root, rig, database, "TestCar");
        }
        t.turret->Initialize(ChassisType::ChassisA, type, damage);
        return t;
    }

    GameObject* Wall(glm::vec3 center, glm::vec3 size) {
        GameObject* wall = GameObject::Create("Wall");
        wall->SetLayer(environmentLayer);
        wall->transform().SetPosition(center);
        wall->AddComponent<BoxCollider>()->SetSize(size);
        return wall;
    }

    void Step(int frames = 1) { world.RunFrames(frames, DT); }
    void Seconds(float seconds) { Step(static_cast<int>(seconds / static_cast<float>(DT) + 0.5f)); }

    World world;  // first: everything below lives in it
    TurretProjectileTemplate projectile;
    TurretConfigurationDatabaseSO database;
    TurretRigSO rig;
    GameManager* game = nullptr;
    PoolingManager* pools = nullptr;
    int carLayer = 0;
    int environmentLayer = 0;

private:
    int cars = 0;
};

}  // namespace zemba::test
