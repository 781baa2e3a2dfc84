/*
 * Walks the shape descriptions in a fixed order and turns each into one or more named clouds.
 * Plain descriptions come first, then the chassis, cut clear of the wheels read from the car
 * template, then every bumper once for each chassis, then turrets and props. The chassis must come
 * before the bumpers, because each chassis cloud is measured for the front profile its bumpers
 * receive as variables. Every description goes through Read and Emit, and the first failure stops
 * the run with a text that names the file.
 */
#include "tools/voxel/VoxelContentCatalogue.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"

namespace zemba {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The descriptions of one folder, sorted so the output order never depends on the file system.
std::vector<fs::path> Descriptions(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code form makes a missing folder count as an empty one instead of throwing.
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Holds both the raw text and the parsed document: Emit hands the text to the shape generator,
// while Generate looks up the spacing and "bumperFit" in the document.
struct Description {
    fs::path file;
    std::string relative;  // "chassis/runner.json"
    std::string text;
    Json doc;
    double spacing = VoxelShapeGenerator::DEFAULT_SPACING;
};

bool Read(const fs::path& file, const std::string& relative, Description& out, std::string& problem) {
    std::string error;
    const auto text = File::ReadAllText(file, &error);
    if (!text) {
        problem = relative + ": cannot be read (" + error + ")";
        return false;
    }
    out.file = file;
    out.relative = relative;
    out.text = *text;
    // A syntax error doesn't fail here. It leaves a discarded value, which is no object, so
    // spacing keeps its default and Emit then reports the error when the generator parses the same
    // text.
    out.doc = Json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (out.doc.is_object()) out.spacing = out.doc.value("spacing", static_cast<double>(VoxelShapeGenerator::DEFAULT_SPACING));
    return true;
}

// Adds the clouds of one description, named PREFIX + stem (+ "_" + part).
bool Emit(const Description& d, const std::string& name, const VoxelShapeGenerator::Context& context,
          std::vector<VoxelContentCatalogue::Output>& out, std::string& problem) {
    std::string why;
    std::vector<VoxelShapeGenerator::Part> parts = VoxelShapeGenerator::GenerateParts(d.text, context, why);
    // An empty list is the generator's sign of failure; a success holds at least one part.
    if (parts.empty()) {
        problem = d.relative + ": " + why;
        return false;
    }
    for (VoxelShapeGenerator::Part& part : parts) {
        // The cloud takes the bare file name and the output keeps the folder: name "turrets/twin"
        // with part "base" gives the cloud "twin_base" and the output "turrets/twin_base".
        part.cloud->name = fs::path(name).filename().string() + (part.name.empty() ? "" : "_" + part.name);
        out.push_back({part.name.empty() ? name : name + "_" + part.name, d.relative, std::move(part.cloud)});
    }
    return true;
}

}  // namespace

// Tests the cube against a disc across the car at each axle: first whether they overlap along x,
// then whether the cube's nearest point in the y-z plane lies within the radius. Mere contact
// doesn't count, in either test.
bool WheelClearance::Intersects(const glm::dvec3& centre, double halfEdge) const {
    // Folding x onto the positive side lets one test serve the left and the right wheel.
    const double x = std::abs(centre.x);
    // The distance from the axle height to the nearest face of the cube, or 0 when the cube spans
    // that height. An offset of 0.5 with a half edge of 0.07 leaves 0.43.
    const double dy = std::max(std::abs(centre.y - centerY) - halfEdge, 0.0);
    // Only the front axle adds the steering reach. With the default values the front wheels take
    // |x| from 0.42 to 1.18 and the rear ones from 0.56 to 1.04.
    for (const auto& [axle, reach] : {std::pair{frontZ, halfWidth + steerReach}, std::pair{rearZ, halfWidth}}) {
        if (x + halfEdge <= track - reach || x - halfEdge >= track + reach) continue;
        const double dz = std::max(std::abs(centre.z - axle) - halfEdge, 0.0);
        if (dy * dy + dz * dz < radius * radius) return true;
    }
    return false;
}

// These keys are the names that bumper descriptions use in their expressions, so renaming one
// breaks them. Height and mid are derived here, which means they follow an overridden top or
// bottom.
VoxelShapeGenerator::Variables FrontProfile::AsVariables(double spacing) const {
    return {{"front", front},   {"halfWidth", halfWidth},       {"bottom", bottom},   {"top", top},
            {"height", top - bottom}, {"mid", (top + bottom) * 0.5}, {"bodyHalfWidth", bodyHalfWidth}, {"spacing", spacing}};
}

// Needs two passes, since the slab can't be picked out before the foremost face is known. An empty
// chassis returns the all-zero profile.
FrontProfile VoxelContentCatalogue::MeasureFront(const VoxelCloudSO& chassis, double spacing) {
    FrontProfile p;
    if (chassis.localPositions.empty()) return p;
    // Positions are voxel centres, so half an edge is added or taken away wherever a face is
    // meant.
    const double h = spacing * 0.5;
    double frontCentre = -INFINITY;
    for (const glm::vec4& v : chassis.localPositions) {
        frontCentre = std::max(frontCentre, static_cast<double>(v.z));
        p.bodyHalfWidth = std::max(p.bodyHalfWidth, std::abs(static_cast<double>(v.x)) + h);
    }
    p.front = frontCentre + h;
    p.bottom = INFINITY;
    p.top = -INFINITY;
    for (const glm::vec4& v : chassis.localPositions) {
        // Compares the voxel's front face with the slab's depth: with the front at 2.0, faces from
        // 1.58 on count. The foremost voxel passes by definition, so bottom and top don't stay
        // infinite.
        if (v.z + h < p.front - FRONT_SLAB_DEPTH) continue;
        p.halfWidth = std::max(p.halfWidth, std::abs(static_cast<double>(v.x)) + h);
        p.bottom = std::min(p.bottom, static_cast<double>(v.y) - h);
        p.top = std::max(p.top, static_cast<double>(v.y) + h);
    }
    return p;
}

// On failure out may already hold some of the file's numbers, so the caller must not use it then.
bool VoxelContentCatalogue::LoadWheelClearance(const fs::path& file, WheelClearance& out, std::string& problem) {
    std::string error;
    const auto text = File::ReadAllText(file, &error);
    if (!text) {
        problem = file.filename().string() + ": cannot be read (" + error + ")";
        return false;
    }
    const Json doc = Json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    const auto wheels = doc.is_object() ? doc.find("wheelClearance") : doc.end();
    // The object test comes first again because wheels may only be dereferenced when the lookup
    // above really ran and found something.
    if (!doc.is_object() || wheels == doc.end() || !wheels->is_object()) {
        problem = file.filename().string() + ": \"wheelClearance\" must be an object";
        return false;
    }
    const std::pair<const char*, double*> fields[] = {{"track", &out.track},     {"frontZ", &out.frontZ},
                                                      {"rearZ", &out.rearZ},     {"centerY", &out.centerY},
                                                      {"radius", &out.radius},   {"halfWidth", &out.halfWidth},
                                                      {"steerReach", &out.steerReach}};
    for (const auto& [key, value] : fields) {
        const auto it = wheels->find(key);
        if (it == wheels->end() || !it->is_number()) {
            problem = file.filename().string() + ": \"wheelClearance." + key + "\" must be a number";
            return false;
        }
        *value = it->get<double>();
    }
    // The last condition keeps the inner edge of the wheel space to the side of the car's middle,
    // also with the wheels steered. The defaults pass: 0.8 is more than 0.24 + 0.14.
    if (!(out.radius > 0.0) || !(out.halfWidth > 0.0) || !(out.steerReach >= 0.0) ||
        !(out.track > out.halfWidth + out.steerReach)) {
        problem = file.filename().string() + ": \"wheelClearance\" needs radius > 0, steerReach >= 0 and track > halfWidth + steerReach > 0";
        return false;
    }
    return true;
}

// The first parts have no folder in their names, so the top level isn't listed.
std::vector<std::string> VoxelContentCatalogue::GeneratedFolders() { return {"chassis", "bumpers", "turrets", "props"}; }

// On failure out keeps the clouds made before the problem, so only a true result means a complete
// list.
bool VoxelContentCatalogue::Generate(const fs::path& voxelsDir, std::vector<Output>& out, std::string& problem) {
    out.clear();
    problem.clear();
    const fs::path shapes = voxelsDir / "shapes";

    // The first parts: plain descriptions beside the template, generated as they always were.
    for (const fs::path& file : Descriptions(shapes)) {
        // The template sits among the plain descriptions but holds the wheel clearance, which is
        // loaded separately below.
        if (file.stem() == "car_template") continue;
        Description d;
        if (!Read(file, file.filename().string(), d, problem) || !Emit(d, file.stem().string(), {}, out, problem)) return false;
    }

    WheelClearance wheels;
    if (!LoadWheelClearance(shapes / "car_template.json", wheels, problem)) return false;
    VoxelShapeGenerator::Context clearOfWheels;
    clearOfWheels.keepEmpty = [wheels](const glm::dvec3& c, double half) { return wheels.Intersects(c, half); };

    // What the bumper loop needs from a chassis once its own description has gone out of scope.
    struct Chassis {
        std::string stem;
        FrontProfile front;
        double spacing;
    };
    std::vector<Chassis> chassis;
    for (const fs::path& file : Descriptions(shapes / "chassis")) {
        Description d;
        const std::string stem = file.stem().string();
        if (!Read(file, "chassis/" + file.filename().string(), d, problem) || !Emit(d, "chassis/" + stem, clearOfWheels, out, problem))
            return false;
        // Emit has just succeeded, so the last output exists and belongs to this chassis. The
        // measured cloud already has the wheel space cut out.
        FrontProfile front = MeasureFront(*out.back().cloud, d.spacing);
        // Only the keys that are present replace a measured value. The lookup is valid because
        // Emit's success means that the document is an object.
        if (const auto fit = d.doc.find("bumperFit"); fit != d.doc.end()) {
            const std::pair<const char*, double*> fields[] = {{"front", &front.front},   {"halfWidth", &front.halfWidth},
                                                              {"bottom", &front.bottom}, {"top", &front.top},
                                                              {"bodyHalfWidth", &front.bodyHalfWidth}};
            for (const auto& [key, value] : fields)
                if (const auto it = fit->find(key); it != fit->end()) {
                    if (!it->is_number()) {
                        problem = d.relative + ": \"bumperFit." + key + "\" must be a number";
                        return false;
                    }
                    *value = it->get<double>();
                }
        }
        chassis.push_back({stem, front, d.spacing});
    }

    const std::vector<fs::path> bumpers = Descriptions(shapes / "bumpers");
    for (const Chassis& c : chassis)
        for (const fs::path& file : bumpers) {
            Description d;
            if (!Read(file, "bumpers/" + file.filename().string(), d, problem)) return false;
            // Both clouds place voxels at whole steps of their spacing from the same origin, so
            // they line up only when the spacings agree. The tolerance allows for rounding.
            if (std::abs(d.spacing - c.spacing) > 1e-9) {
                problem = d.relative + ": its spacing differs from chassis/" + c.stem + ".json's, so the two lattices would not meet";
                return false;
            }
            VoxelShapeGenerator::Context fitted;
            fitted.variables = c.front.AsVariables(c.spacing);
            const double front = c.front.front;
            fitted.keepEmpty = [wheels, front](const glm::dvec3& p, double half) {
                // Leaves out voxels whose back face lies behind the chassis front. With the front
                // at 2.0 and a half edge of 0.07, a centre at 2.07 stays and one at 1.93 goes. The
                // small margin absorbs the rounding from chassis positions stored as floats.
                return p.z - half < front - 1e-6 || wheels.Intersects(p, half);
            };
            if (!Emit(d, "bumpers/" + c.stem + "/" + file.stem().string(), fitted, out, problem)) {
                // The same design may fit one chassis and fail on another, so the message names
                // the pair.
                problem += " (fitted to chassis/" + c.stem + ")";
                return false;
            }
        }

    // Turrets and props get an empty context: no variables from a chassis and no space kept free.
    for (const char* folder : {"turrets", "props"})
        for (const fs::path& file : Descriptions(shapes / folder)) {
            Description d;
            const std::string prefix = std::string(folder) + "/";
            if (!Read(file, prefix + file.filename().string(), d, problem) || !Emit(d, prefix + file.stem().string(), {}, out, problem))
                return false;
        }
    return true;
}

}  // namespace zemba
