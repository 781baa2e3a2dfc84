// Builds voxel clouds from simple shape descriptions (JSON): boxes, wedges, rounded boxes, ellipsoids and
// cylinders, optionally mirrored across x = 0 and repeated, added, cut away or painted in order. Voxel
// centres sit on a lattice of `spacing` (0.139 by default, so neighbouring cubes touch) at
// (i + 0.5) x spacing on every axis, which keeps a mirrored part symmetric and puts no centre on the
// x = 0 plane.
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
// topAtMaxZ at max z; an ellipsoid is the one inscribed in its box. Sub-clouds follow the order in which
// materials first appear among the shapes; voxels are ordered by y, then z, then x, so the output is the
// same on every run.
//
// Beyond that:
// - Any number may be written as an expression over the caller's variables: "halfWidth - 0.2",
//   "max(top, 1.1)", "floor(halfWidth / 0.3)" (+ - * / and parentheses; min, max, floor). A bumper
//   design uses this to fit the front of each chassis it is generated for. "let": {"name": expression}
//   adds names of the description's own (they may use each other, in any order).
// - "repeat": {"count": N, "offset": [dx, dy, dz]} places N copies of a shape, each `offset` further on;
//   with "rows": M and "rowOffset": [...] the row of copies is repeated M times (a grid).
// - "part": NAME on an added shape (or on a paint, which then moves points between parts) splits the
//   output into one cloud per part, in the order the parts first appear: a turret's base and body, a
//   crate's planks. Every added shape then names a part.
// - The caller may keep a set of lattice points empty whatever the shapes say (Context): the wheel
//   clearance of the car template, and everything behind a chassis's front face for its bumpers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

class VoxelShapeGenerator {
public:
    static constexpr float DEFAULT_SPACING = 0.139f;

    using Variables = std::map<std::string, double, std::less<>>;

    struct Context {
        Variables variables;  // the names expressions may use
        // Lattice points whose cube (centre, half edge) this returns true for stay empty.
        std::function<bool(const glm::dvec3& centre, double halfEdge)> keepEmpty;
    };

    struct Part {
        std::string name;  // empty for a description without parts
        std::shared_ptr<VoxelCloudSO> cloud;
    };

    // The cloud described by `json` (its parts merged into one); none with `problem` set when the
    // description is malformed.
    static std::shared_ptr<VoxelCloudSO> Generate(std::string_view json, std::string& problem);
    // One cloud per part (a single unnamed one without parts); empty with `problem` set when the
    // description is malformed or a part ends up with no voxels.
    static std::vector<Part> GenerateParts(std::string_view json, const Context& context, std::string& problem);
    // The value of an expression over `variables`; false with `problem` set when it does not parse.
    static bool Evaluate(std::string_view expression, const Variables& variables, double& value, std::string& problem);
};

}  // namespace zemba
