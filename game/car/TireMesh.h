// The wheel meshes: a tire with a tread and a rim inside it, built from a few authored numbers in
// content/data/tires.json (one shape per tire kind; car_parts.json names the shape and the scale of
// each TireType). Built as meshes rather than voxels because a wheel spins: a voxel wheel of this size
// is a six-cube blob whose steps wobble as it turns, while a faceted tire stays round and its tread
// blocks show the spin.
//
// Space: the axle is the x axis, the wheel centre the origin, y up, z forward; symmetric about x = 0, so
// one mesh serves the left and the right wheels. Flat-shaded, positions and normals only (the toon
// shader's input), faces wound clockwise as seen from outside ((b - a) x (c - a) points out).
//
// The tire is one closed solid: tread rows side by side across the width, each a ring of blocks
// (land) and grooves around the circumference, closed by the two sidewalls and the bore the rim sits
// in. The rim is a solid of revolution: a barrel in the bore, a lip, a dished face and a hub standing
// out of it. The two are separate meshes because a renderer draws one material.
//
// Not here: the wheel's physics size (the wheel collider's radius times the tire's scale) and placing
// the meshes on a car.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zemba {

class Mesh;

// One ring of tread across part of the tire's width.
struct TireTreadRow {
    float width = 1.0f;  // share of the tire's width (rows are scaled to fill it), > 0
    int blocks = 0;      // blocks around the circumference; 0 is a plain band
    float depth = 0.0f;  // world units the grooves (or a plain band) sit below the outer radius, >= 0
    float land = 0.6f;   // share of each block pitch that is block, 0.05 .. 0.95
    float phase = 0.0f;  // the row's blocks turned on by this share of a pitch, 0 .. 1
};

struct TireShape {
    std::string name = "street";
    float radius = 0.425f;        // outer radius at scale 1: the car template's wheel radius
    float width = 0.32f;          // 0.08 .. 0.6
    std::vector<TireTreadRow> rows{TireTreadRow{1.0f, 20, 0.03f, 0.6f, 0.0f}};
    float rimRadius = 0.62f;      // share of the radius, 0.2 .. 0.9
    float rimInset = 0.04f;       // world units the rim's lip sits inside the sidewall, >= 0
    float dishDepth = 0.03f;      // world units the rim's face sits behind its lip, >= 0
    float hubRadius = 0.35f;      // share of the rim radius, 0.1 .. 0.9
    float hubHeight = 0.05f;      // world units the hub stands out of the dished face, >= 0
    int segments = 24;            // facets around the rim, 8 .. 96
    std::string tireMaterial = "Tyre";
    std::string rimMaterial = "VoxelMetal";
};

struct TireMeshes {
    std::shared_ptr<Mesh> tire;
    std::shared_ptr<Mesh> rim;
};

class TireMesh {
public:
    // The longest arc one flat facet of the tread spans; longer blocks and grooves are split.
    static constexpr float MAX_FACET_DEGREES = 7.5f;

    // The shape's tire and rim meshes. The shape is trusted (LoadShapes has checked it).
    static TireMeshes Build(const TireShape& shape);

    // The shapes of a tires file ({"templateRadius": R, "tires": [{"name": ..., ...}]}), in file order.
    // A missing or unreadable file gives none (logged); a field of the wrong type or out of range is
    // logged naming the file, the tire and the field, and takes its default; a tire without a name or
    // with a name already taken is left out (logged).
    static std::vector<TireShape> LoadShapes(const std::filesystem::path& file);
};

}  // namespace zemba
