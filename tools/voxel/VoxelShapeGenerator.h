// Builds voxel clouds from simple shape descriptions (JSON): boxes, wedges, rounded boxes and cylinders,
// optionally mirrored across x = 0, added, cut away or painted in order. Voxel centres sit on a lattice
// of `spacing` (0.139 by default, so neighbouring cubes touch) at (i + 0.5) x spacing on every axis,
// which keeps a mirrored part symmetric and puts no centre on the x = 0 plane.
//
//   { "spacing": 0.139,
//     "shapes": [
//       { "type": "roundedBox", "min": [0, 0.3, -1.8], "max": [0.95, 0.9, 1.5], "radius": 0.2,
//         "mirrorX": true, "material": "VoxelPaint" },
//       { "type": "cylinder", "axis": "x", "center": [0.9, 0.3, 1.0], "radius": 0.45, "length": 0.5,
//         "mirrorX": true, "op": "subtract" },
//       { "type": "wedge", "min": [-0.6, 0.9, -0.6], "max": [0.6, 1.4, 0.5], "topAtMinZ": 1.4,
//         "topAtMaxZ": 0.95, "op": "paint", "material": "VoxelGlass" } ] }
//
// Shapes apply in order to each lattice point: "add" (default) fills it with the shape's material and
// carve weight w, "subtract" empties it, "paint" changes material (and w, when given) of a filled point
// only. A wedge is its box cut by a plane whose top height runs linearly from topAtMinZ at min z to
// topAtMaxZ at max z. Sub-clouds follow the order in which materials first appear among the shapes;
// voxels are ordered by y, then z, then x, so the output is the same on every run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

class VoxelShapeGenerator {
public:
    static constexpr float DEFAULT_SPACING = 0.139f;

    // The cloud described by `json`; none with `problem` set when the description is malformed.
    static std::shared_ptr<VoxelCloudSO> Generate(std::string_view json, std::string& problem);
};

}  // namespace zemba
