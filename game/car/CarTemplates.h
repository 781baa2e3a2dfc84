// The game's two car templates, "PlayerCar" (the player's driver and haptics) and "OpponentCar" (the
// computer driver), built by car assembly from content/data/car_templates.json: the template tuning
// with the 0.425 wheel radius the tires were made for, a voxel body coupled to the hit points, the
// wreck's skeleton, tires from the tire database, the turret rig and the presentation's places. Each
// clone becomes a
// particular car from a CarConfig (CarAssembly::Spawn). Also the templates they need by name: the car
// explosion ("CarExplosion") and the debris and repair cubes ("DebrisCube", "RepairCube"), and the
// pool recipes that hand the pieces out (the skid marks' among them, game/car/CarEffectTemplates.h).
//
// A scene with these cars has a PoolingManager listing PoolRecipes() (each once) and a
// BattleElementsManager.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"
#include "game/car/CarAssembly.h"

namespace zemba {

struct PoolRecipe;

// The authored values of the two templates.
struct CarTemplatesSO {
    static constexpr const char* FILE = "data/car_templates.json";

    struct Body {
        float minimumVoxelRatio = 0.15f;
        float meshHolderHeightOffset = 0.0f;
        int horizontalDivisions = 3;
        int verticalDivisions = 7;
        glm::vec2 boundsCoverage{2.4f, 4.6f};
    };
    struct Pools {  // pieces made up front, so a battle's first hits find them ready
        int debris = 400;
        int repair = 1000;
    };

    std::string tuning = "tuning/car_template.json";
    Body body;
    CarSkeletonBlueprint skeleton;
    glm::vec4 playerPaint{0.93f, 0.33f, 0.2f, 1.0f};
    glm::vec4 opponentPaint{0.55f, 0.58f, 0.62f, 1.0f};
    Pools pools;

    static CarTemplatesSO Load(const std::filesystem::path& path = FILE);
    static const CarTemplatesSO& Shared();
};
ZEMBA_RECORD(CarTemplatesSO::Body, (minimumVoxelRatio, Check::Fraction()), (meshHolderHeightOffset, Check::Between(-5, 5)),
             (horizontalDivisions, Check::Between(0, 15)), (verticalDivisions, Check::Between(0, 15)),
             (boundsCoverage, Check::Between(0.1, 20)))
ZEMBA_RECORD(CarSkeletonBlueprint, (localPosition, Check::Between(-5, 5)), (size, Check::Between(0.05, 10)),
             (mass, Check::Between(1, 100000)), (material, Check::Name().NotEmpty()))
ZEMBA_RECORD(CarTemplatesSO::Pools, (debris, Check::Between(0, 10000)), (repair, Check::Between(0, 10000)))
ZEMBA_RECORD(CarTemplatesSO, (tuning, Check::ContentPath().NotEmpty()), body, skeleton, (playerPaint, Check::Fraction()),
             (opponentPaint, Check::Fraction()), pools)

class CarTemplates {
public:
    static constexpr const char* PLAYER_CAR = "PlayerCar";
    static constexpr const char* OPPONENT_CAR = "OpponentCar";
    static constexpr const char* CAR_EXPLOSION = "CarExplosion";

    // The game's car with that driver, as the templates are built: what a developer scene or a test
    // starts from for a car of its own.
    static CarBlueprint Blueprint(std::string name, CarDriver driver);
    // Registers the car templates, the explosion, the pieces and the skid trail by name; again, the same.
    static void Register();

    static const PoolRecipe& DebrisRecipe();
    static const PoolRecipe& RepairRecipe();
    // Every pool these cars take from, each once: their pieces, the skid trail and their turrets' fire.
    static std::vector<const PoolRecipe*> PoolRecipes();
    // A burst of fire and smoke that removes itself once its last particle is gone.
    static Prefab ExplosionPrefab();
};

}  // namespace zemba
