// The voxel content as a whole: which shape description makes which cloud file under content/voxels.
//
//   shapes/*.json          -> NAME.zvox                 the first parts, as the sandbox knows them
//   shapes/chassis/*.json  -> chassis/NAME.zvox          cut clear of the car template's wheels
//   shapes/bumpers/*.json  -> bumpers/CHASSIS/NAME.zvox  one per chassis, fitted to its front
//   shapes/turrets/*.json  -> turrets/NAME_PART.zvox     one cloud per part (base, body, barrel)
//   shapes/props/*.json    -> props/NAME[_PART].zvox
//
// shapes/car_template.json holds the wheel clearance every chassis and bumper keeps free. A bumper
// design reads its chassis's front profile as variables (front, halfWidth, bottom, top, height, mid,
// bodyHalfWidth, spacing), measured from the chassis cloud unless the chassis description overrides
// one under "bumperFit"; nothing of a bumper is generated behind its chassis's front face.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/voxel/VoxelCloudSO.h"
#include "tools/voxel/VoxelShapeGenerator.h"

namespace zemba {

// The space every wheel of the car template may take, in chassis space (x right, y up, z forward,
// the ground under template-size tires at y = 0): a disc of `radius` around each axle at
// (centerY, frontZ or rearZ), between |x| = track - halfWidth and track + halfWidth, and for the
// steered front wheels steerReach further either way (a tire turned to its lock swings its corners in and
// out). Beyond that a body may cover its wheels from the side (skirts).
struct WheelClearance {
    double track = 0.8;
    double frontZ = 1.3;
    double rearZ = -1.3;
    double centerY = 0.425;
    double radius = 0.6;
    double halfWidth = 0.24;
    double steerReach = 0.14;

    // Whether an axis-aligned cube reaches into that space.
    bool Intersects(const glm::dvec3& centre, double halfEdge) const;
};

// Where a chassis ends in front, as a bumper fitted to it sees it (cube faces, not centres).
struct FrontProfile {
    double front = 0.0;          // z of the front face
    double halfWidth = 0.0;      // half the width of the front slab
    double bottom = 0.0;         // lowest and highest faces of the front slab
    double top = 0.0;
    double bodyHalfWidth = 0.0;  // half the width of the whole chassis

    VoxelShapeGenerator::Variables AsVariables(double spacing) const;
};

class VoxelContentCatalogue {
public:
    // How deep the front slab reaches back from the front face.
    static constexpr double FRONT_SLAB_DEPTH = 0.42;

    struct Output {
        std::string name;         // relative to content/voxels, no extension: "bumpers/runner/plow"
        std::string description;  // relative to content/voxels/shapes: "bumpers/plow.json"
        std::shared_ptr<VoxelCloudSO> cloud;
    };

    // Every cloud the descriptions under voxelsDir/shapes make, in a fixed order; false with `problem`
    // naming the description when one cannot be generated.
    static bool Generate(const std::filesystem::path& voxelsDir, std::vector<Output>& out, std::string& problem);
    // The folders (relative to content/voxels) whose every .zvox file comes from a description.
    static std::vector<std::string> GeneratedFolders();

    static bool LoadWheelClearance(const std::filesystem::path& file, WheelClearance& out, std::string& problem);
    static FrontProfile MeasureFront(const VoxelCloudSO& chassis, double spacing);
};

}  // namespace zemba
