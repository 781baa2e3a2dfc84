// The car parts as content/data/car_parts.json assembles them: every part type has its art; every
// bumper sits in front of its chassis, touching it, sharing no voxel with it; no voxel of any chassis or
// bumper is where a wheel of any tire kind turns (the test car's wheel places, the tires' real sizes);
// every chassis carries its turret on a clear patch of roof; every turret model has a pivot inside its
// body and muzzles at its barrels' mouths; opponents look like opponents; the props load in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "game/car/TireMesh.h"
#include "game/vehicle/VehicleTuning.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxelContentCatalogue.h"

namespace zemba {
namespace {

using Json = nlohmann::json;
// The edge of one voxel and also the distance between neighbouring centres. Clouds store centres,
// so the checks below add or subtract HALF to get from a centre to a face.
constexpr float SPACING = 0.139f;
constexpr float HALF = SPACING * 0.5f;

const std::filesystem::path CONTENT(ZEMBA_CONTENT_DIR);

// The order matters here and in the lists below: the manifest's entries are compared with these
// names position by position.
const char* const CHASSIS_TYPES[] = {"ChassisA",   "ChassisB",   "ChassisC",   "ChassisD",   "ChassisE",   "E_ChassisA", "E_ChassisB",
                                     "E_ChassisC", "E_ChassisD", "E_ChassisE", "E_ChassisF", "E_ChassisG", "E_ChassisJ"};
const char* const BUMPER_TYPES[] = {"BumperA", "BumperB", "BumperC", "BumperD", "BumperE"};
const char* const TIRE_TYPES[] = {"TireA", "TireB", "TireC", "TireD", "TireE"};
const char* const TURRET_TYPES[] = {"MachineGun", "Minigun", "Sniper", "Bazooka", "RocketLauncher"};

// Parsed on the first call and then shared by all tests. Comments in the file are allowed and
// parse errors do not throw. A broken file gives a discarded value instead, which the first test
// reports because it is not an object.
const Json& Manifest() {
    static const Json j = [] {
        std::ifstream in(CONTENT / "data" / "car_parts.json");
        return Json::parse(in, nullptr, false, true);
    }();
    return j;
}

// Anything but a string gives null, so an optional part that is left out of the manifest can be
// passed in as it is.
std::shared_ptr<const VoxelCloudSO> Cloud(const Json& name) {
    return name.is_string() ? VoxelCloudLoader::LoadContent(name.get<std::string>()) : nullptr;
}

// at() throws on an array with fewer than three entries, so a short vector stops the test.
glm::vec3 Vec(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

// The lattice cells a cloud fills, each cell the cube of one voxel.
struct Occupancy {
    // Filling the same cell twice leaves one entry. The props test relies on this to find voxels
    // that overlap.
    std::unordered_set<long long> cells;
    // Each index is shifted by 4096 and given 13 bits: 8192 is 2 to the 13th and 67108864 is 2 to
    // the 26th. A step of one in k changes the key by 1, in j by 8192 and in i by 67108864. Keys
    // are unique while every index lies from -4096 to 4095.
    static long long Key(int i, int j, int k) { return (static_cast<long long>(i) + 4096) * 67108864LL + (j + 4096) * 8192LL + (k + 4096); }
    // floor and not a plain cast, which would round toward zero and merge the cells on both sides
    // of it. -0.05 / 0.139 is about -0.36 and belongs in cell -1, but a cast would give 0. A
    // centre at 0.0695 lies half-way into cell 0, as far from rounding trouble as it can be.
    static int Cell(float v) { return static_cast<int>(std::floor(v / SPACING)); }
    static long long At(glm::vec3 p) { return Key(Cell(p.x), Cell(p.y), Cell(p.z)); }
    void Add(const VoxelCloudSO& cloud) {
        for (const glm::vec4& p : cloud.localPositions) cells.insert(At(glm::vec3(p)));
    }
    bool Has(glm::vec3 p) const { return cells.count(At(p)) != 0; }
};

// ---------------------------------------------------------------------------------------------------

TEST(CarParts, TheManifestGivesEveryPartTypeItsArt) {
    const Json& m = Manifest();
    ASSERT_TRUE(m.is_object()) << "content/data/car_parts.json does not parse";
    const Json& chassis = m["chassisPairs"];
    // The sizes have to match before the loop starts, because its index also runs through
    // CHASSIS_TYPES.
    ASSERT_EQ(chassis.size(), std::size(CHASSIS_TYPES));
    for (std::size_t c = 0; c < chassis.size(); ++c) {
        // A missing type reads as an empty string and shows up as a mismatch, so the loop goes on
        // to the other entries.
        EXPECT_EQ(chassis[c].value("type", ""), CHASSIS_TYPES[c]) << "in the order of their values";
        EXPECT_NE(Cloud(chassis[c]["cloud"]), nullptr) << CHASSIS_TYPES[c];
        const Json& bumpers = chassis[c]["bumperPairs"];
        ASSERT_EQ(bumpers.size(), std::size(BUMPER_TYPES)) << CHASSIS_TYPES[c];
        for (std::size_t b = 0; b < bumpers.size(); ++b) {
            EXPECT_EQ(bumpers[b].value("type", ""), BUMPER_TYPES[b]) << CHASSIS_TYPES[c];
            EXPECT_NE(Cloud(bumpers[b]["cloud"]), nullptr) << CHASSIS_TYPES[c] << " " << BUMPER_TYPES[b];
        }
    }
    const std::vector<TireShape> shapes = TireMesh::LoadShapes(CONTENT / "data" / "tires.json");
    const Json& tires = m["tireInfos"];
    ASSERT_EQ(tires.size(), std::size(TIRE_TYPES));
    for (std::size_t t = 0; t < tires.size(); ++t) {
        EXPECT_EQ(tires[t].value("type", ""), TIRE_TYPES[t]);
        const std::string mesh = tires[t].value("mesh", "");
        // The manifest names a tire's mesh only by text, so a misspelt name would otherwise show
        // up no earlier than when the shape is looked up.
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const TireShape& s) { return s.name == mesh; })) << mesh;
        // The fallback is 0, so an entry without a scale fails here as well.
        EXPECT_GT(tires[t].value("scale", 0.0f), 0.5f) << TIRE_TYPES[t];
    }
    const Json& locations = m["turretLocations"];
    ASSERT_EQ(locations.size(), std::size(CHASSIS_TYPES));
    for (std::size_t c = 0; c < locations.size(); ++c) EXPECT_EQ(locations[c].value("type", ""), CHASSIS_TYPES[c]);
    const Json& turrets = m["turretModels"];
    ASSERT_EQ(turrets.size(), std::size(TURRET_TYPES));
    for (std::size_t t = 0; t < turrets.size(); ++t) EXPECT_EQ(turrets[t].value("type", ""), TURRET_TYPES[t]);
}

// Three counts over a bumper's voxels decide the fit: none in a cell the chassis fills, none
// reaching behind the chassis's front, and at least eight right against it.
TEST(CarParts, EveryBumperSitsInFrontOfItsChassisTouchingItWithoutSharingAVoxel) {
    for (const Json& pair : Manifest()["chassisPairs"]) {
        const auto chassis = Cloud(pair["cloud"]);
        ASSERT_NE(chassis, nullptr);
        Occupancy body;
        body.Add(*chassis);
        // The furthest forward face of the whole chassis, found as the largest centre plus HALF.
        float front = -1e9f;
        for (const glm::vec4& p : chassis->localPositions) front = std::max(front, p.z + HALF);
        for (const Json& b : pair["bumperPairs"]) {
            const auto bumper = Cloud(b["cloud"]);
            ASSERT_NE(bumper, nullptr);
            int shared = 0, behind = 0, touching = 0;
            for (const glm::vec4& v : bumper->localPositions) {
                const glm::vec3 p(v);
                // Tests the very cell this bumper voxel occupies.
                shared += body.Has(p) ? 1 : 0;
                // Compares the voxel's rear face with the front plane. The small margin keeps
                // faces that meet exactly from counting as behind through rounding.
                behind += p.z - HALF < front - 1e-4f ? 1 : 0;
                // Looks one voxel back, along -z. A chassis voxel there shares a whole face with
                // this one, which is what counts as touching.
                touching += body.Has(p - glm::vec3(0, 0, SPACING)) ? 1 : 0;
            }
            const std::string what = pair.value("cloud", "") + " + " + b.value("cloud", "");
            EXPECT_EQ(shared, 0) << what;
            EXPECT_EQ(behind, 0) << what << ": voxels behind the chassis's front face";
            EXPECT_GE(touching, 8) << what << ": the bumper hangs in the air";
        }
    }
}

// The room the car template keeps for its wheels holds every tire, at the test car's wheel places.
TEST(CarParts, TheWheelClearanceHoldsEveryTireAtTheTestCarsWheelPlaces) {
    WheelClearance clearance;
    std::string problem;
    // Has to succeed before anything else, since every check below reads the values it fills in.
    ASSERT_TRUE(VoxelContentCatalogue::LoadWheelClearance(CONTENT / "voxels" / "shapes" / "car_template.json", clearance, problem)) << problem;
    const VehicleTuning tuning = VehicleTuning::Load((CONTENT / "tuning" / "test_car.json").string());
    // The template and the tuning file each hold the wheel places, and the two have to be changed
    // together. The casts bring the template's numbers to the float precision of the tuning.
    EXPECT_FLOAT_EQ(static_cast<float>(clearance.track), tuning.wheels.track);
    EXPECT_FLOAT_EQ(static_cast<float>(clearance.frontZ), tuning.wheels.frontZ);
    EXPECT_FLOAT_EQ(static_cast<float>(clearance.rearZ), tuning.wheels.rearZ);
    const std::vector<TireShape> shapes = TireMesh::LoadShapes(CONTENT / "data" / "tires.json");
    for (const Json& info : Manifest()["tireInfos"]) {
        const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const TireShape& s) { return s.name == info.value("mesh", ""); });
        ASSERT_NE(shape, shapes.end());
        const float scale = info.value("scale", 1.0f);
        // Compared without the scale: the wheel's centre sits at the unscaled radius above the
        // ground, whatever size the tire is drawn at.
        EXPECT_EQ(shape->radius, static_cast<float>(clearance.centerY)) << "tires are built at the template radius the wheels sit at";
        // Here the scaled size counts. The radius must be strictly smaller than the room, and the
        // width is halved because the clearance is measured from the wheel's middle.
        EXPECT_LT(shape->radius * scale, clearance.radius) << shape->name;
        EXPECT_LE(shape->width * scale * 0.5f, clearance.halfWidth) << shape->name;
    }
}

// Points all through a tire's volume (its surface finely, its inside coarsely), wheel space: axle x.
std::vector<glm::vec3> TireSamples(float radius, float width) {
    std::vector<glm::vec3> out;
    // About seven samples fit along the edge of a 0.139 voxel, so one that cuts into the tire's
    // surface is hard to miss.
    const float step = 0.02f;
    // Rounded up, so neighbouring points on the tread are no more than a step apart. A radius of
    // 0.4 gives 125.7, hence 126 points.
    const int around = static_cast<int>(std::ceil(6.2832f * radius / step));
    // Each ring has the same number of points whatever its radius, so inner rings are denser than
    // the tread.
    const auto ring = [&](float x, float rho) {
        for (int a = 0; a < around; ++a) {
            const float phi = 6.2832f * static_cast<float>(a) / static_cast<float>(around);
            out.emplace_back(x, rho * std::cos(phi), rho * std::sin(phi));
        }
    };
    const int across = static_cast<int>(std::ceil(width / step));
    // The tread. The loop includes its last index, so there is a ring on both edges of the tire.
    for (int i = 0; i <= across; ++i) ring(-width * 0.5f + width * static_cast<float>(i) / static_cast<float>(across), radius);
    const int out_ = static_cast<int>(std::ceil(radius / step));
    // The two side faces, from the centre outward. The outermost ring is left out because the
    // tread has already placed it.
    for (int r = 0; r < out_; ++r)
        for (const float x : {-width * 0.5f, width * 0.5f}) ring(x, radius * static_cast<float>(r) / static_cast<float>(out_));
    // The inside, every 0.06 along the axle and the radius. That is less than half a voxel, so
    // even one lying wholly inside the tire is hit.
    for (float x = -width * 0.5f; x <= width * 0.5f; x += 0.06f)
        for (float rho = 0.0f; rho < radius; rho += 0.06f) ring(x, rho);
    return out;
}

// First collects the sample points of each tire at each wheel place in car space, then looks up
// each point in the cells of each chassis and bumper. Five tires on four wheels make 20 sets, and
// the first tire adds four steered angles on two front wheels, 28 in all.
TEST(CarParts, NoChassisOrBumperReachesIntoAWheelOfAnyTire) {
    const VehicleTuning tuning = VehicleTuning::Load((CONTENT / "tuning" / "test_car.json").string());
    const std::vector<TireShape> shapes = TireMesh::LoadShapes(CONTENT / "data" / "tires.json");
    struct Wheel {
        std::vector<glm::vec3> points;  // car space
        std::string what;
    };
    std::vector<Wheel> wheels;
    const Json& infos = Manifest()["tireInfos"];
    for (std::size_t t = 0; t < infos.size(); ++t) {
        const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const TireShape& s) { return s.name == infos[t].value("mesh", ""); });
        // The iterator is read right after this, so an unknown mesh name has to stop the test.
        ASSERT_NE(shape, shapes.end());
        const float scale = infos[t].value("scale", 1.0f);
        const std::vector<glm::vec3> local = TireSamples(shape->radius * scale, shape->width * scale);
        // Straight ahead for every tire; the first tire also across the template's steering range.
        std::vector<float> steering{0.0f};
        // Half and full lock to both sides, as shares of the tuning's limit.
        if (t == 0)
            for (const float f : {-1.0f, -0.5f, 0.5f, 1.0f}) steering.push_back(f * tuning.controller.maxSteeringAngle);
        for (const float x : {-tuning.wheels.track, tuning.wheels.track})
            for (const float z : {tuning.wheels.frontZ, tuning.wheels.rearZ})
                for (const float degrees : steering) {
                    // Only the front wheels steer, so turned poses of the rear ones are skipped.
                    if (degrees != 0.0f && z != tuning.wheels.frontZ) continue;
                    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
                    Wheel w;
                    w.what = std::string(TIRE_TYPES[t]) + " at (" + std::to_string(x) + ", " + std::to_string(z) + ") steered " + std::to_string(degrees);
                    // Turns the point about the vertical axis and then moves it to the wheel's
                    // place. A positive angle swings the wheel's front toward +x: at 90 degrees
                    // the point (0, 0, 1) lands at (1, 0, 0). The height uses the unscaled radius,
                    // where the wheel's centre sits.
                    for (const glm::vec3& p : local) w.points.emplace_back(x + c * p.x + s * p.z, shape->radius + p.y, z - s * p.x + c * p.z);
                    wheels.push_back(std::move(w));
                }
    }
    for (const Json& pair : Manifest()["chassisPairs"]) {
        // Chassis and bumpers are checked one cloud at a time, so a failure names the piece that
        // is in the way.
        std::vector<Json> clouds{pair["cloud"]};
        for (const Json& b : pair["bumperPairs"]) clouds.push_back(b["cloud"]);
        for (const Json& name : clouds) {
            const auto cloud = Cloud(name);
            ASSERT_NE(cloud, nullptr);
            Occupancy o;
            o.Add(*cloud);
            for (const Wheel& w : wheels) {
                // Stops at the first point that lies in a filled cell, as one is enough to fail.
                const auto hit = std::find_if(w.points.begin(), w.points.end(), [&](const glm::vec3& p) { return o.Has(p); });
                EXPECT_EQ(hit, w.points.end()) << name.get<std::string>() << " reaches into the wheel of " << w.what;
            }
        }
    }
}

// The biggest a turret model gets around its mount and above it, world units.
void TurretEnvelope(float& footprint, float& height) {
    // Both results start at zero and grow over all models, so every chassis is checked against the
    // largest turret and not only its own. The height takes in every part, but the footprint only
    // the base.
    footprint = height = 0.0f;
    for (const Json& model : Manifest()["turretModels"]) {
        const float scale = model.value("scale", 1.0f);
        for (const char* part : {"base", "body", "barrel"}) {
            // A part that a model does not have reads as null, gives no cloud and is skipped.
            const auto cloud = Cloud(model.value(part, Json()));
            if (!cloud) continue;
            for (const glm::vec4& p : cloud->localPositions) {
                height = std::max(height, (p.y + HALF) * scale);
                if (std::string(part) == "base") footprint = std::max(footprint, (std::hypot(p.x, p.z) + HALF) * scale);
            }
        }
    }
}

TEST(CarParts, EveryChassisCarriesItsTurretOnAClearPatchOfRoof) {
    float footprint = 0.0f, height = 0.0f;
    TurretEnvelope(footprint, height);
    // If no base had loaded, the footprint would be 0 and the clear-patch check below could not
    // fail.
    ASSERT_GT(footprint, 0.1f);
    const Json& pairs = Manifest()["chassisPairs"];
    for (const Json& location : Manifest()["turretLocations"]) {
        // Matched by type and not by position, so this test does not depend on the order of the
        // two lists.
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const Json& p) { return p["type"] == location["type"]; });
        ASSERT_NE(pair, pairs.end());
        const glm::vec3 mount = Vec(location["position"]);
        const std::string what = location.value("type", "");
        EXPECT_EQ(mount.x, 0.0f) << what << ": a turret off the centre line unbalances the car";
        // The chassis goes in first, because the search for the roof reads only the front entry.
        std::vector<std::shared_ptr<const VoxelCloudSO>> parts{Cloud((*pair)["cloud"])};
        for (const Json& b : (*pair)["bumperPairs"]) parts.push_back(Cloud(b["cloud"]));
        ASSERT_NE(parts.front(), nullptr);
        bool supported = false;
        // Looks for a chassis voxel whose top face is at the mount's height and whose square
        // contains the mount. The mount is at x = 0, a seam between two voxels with centres 0.0695
        // to each side, so the margin is needed for either of them to count.
        for (const glm::vec4& p : parts.front()->localPositions)
            supported = supported || (std::fabs(p.x - mount.x) <= HALF + 1e-4f && std::fabs(p.z - mount.z) <= HALF + 1e-4f &&
                                      std::fabs(p.y + HALF - mount.y) < 1e-3f);
        EXPECT_TRUE(supported) << what << ": no roof voxel right under the mount";
        for (std::size_t k = 0; k < parts.size(); ++k)
            for (const glm::vec4& p : parts[k]->localPositions) {
                // The distance from the mount to the nearest edge of the voxel, seen from above,
                // for each axis. It is held at 0 when the mount lies within the voxel's width. A
                // centre 0.3475 away leaves a gap of 0.278.
                const float dx = std::max(std::fabs(p.x - mount.x) - HALF, 0.0f), dz = std::max(std::fabs(p.z - mount.z) - HALF, 0.0f);
                // True if the voxel's height range meets the turret's. Roof voxels that end level
                // with the mount do not count, thanks to the margin.
                const bool above = p.y + HALF > mount.y + 1e-3f && p.y - HALF < mount.y + height;
                // Both sides are squared, so the circle test needs no square root.
                EXPECT_FALSE(above && dx * dx + dz * dz < footprint * footprint)
                    << what << ": " << parts[k]->name << " voxel at (" << p.x << ", " << p.y << ", " << p.z << ") stands in the turret's way";
            }
    }
}

// Turned all the way round with its barrels level, no turret passes a barrel through its own car.
TEST(CarParts, EveryTurretTurnsAllTheWayRoundClearOfItsCar) {
    const Json& pairs = Manifest()["chassisPairs"];
    for (const Json& location : Manifest()["turretLocations"]) {
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const Json& p) { return p["type"] == location["type"]; });
        ASSERT_NE(pair, pairs.end());
        const glm::vec3 mount = Vec(location["position"]);
        std::vector<std::shared_ptr<const VoxelCloudSO>> parts{Cloud((*pair)["cloud"])};
        for (const Json& b : (*pair)["bumperPairs"]) parts.push_back(Cloud(b["cloud"]));
        for (const Json& model : Manifest()["turretModels"]) {
            const float scale = model.value("scale", 1.0f);
            for (const Json& m : model["muzzles"]) {
                const glm::vec3 muzzle = Vec(m) * scale;
                // A turning muzzle draws a circle: height is the level it moves at, reach is the
                // circle's radius, and thickness allows one scaled voxel above and below the
                // barrel's line.
                const float height = mount.y + muzzle.y, reach = std::hypot(muzzle.x, muzzle.z), thickness = SPACING * scale;
                for (const auto& cloud : parts) {
                    ASSERT_NE(cloud, nullptr);
                    for (const glm::vec4& p : cloud->localPositions) {
                        // The distance from the mount less half the diagonal of the voxel's
                        // square, 0.0695 * 1.4143 or about 0.098. This treats the voxel as the
                        // circle around its corners, so it may report a near miss but does not
                        // overlook a corner.
                        const float near = std::max(std::hypot(p.x - mount.x, p.z - mount.z) - HALF * 1.4143f, 0.0f);
                        // The whole disc inside the reach counts as swept, not just the muzzle's
                        // own path, because the barrel fills the space between mount and muzzle.
                        EXPECT_FALSE(std::fabs(p.y - height) < HALF + thickness && near < reach)
                            << location.value("type", "") << " with the " << model.value("type", "") << ": " << cloud->name << " voxel at (" << p.x
                            << ", " << p.y << ", " << p.z << ") is in the barrel's way";
                    }
                }
            }
        }
    }
}

TEST(CarParts, EveryTurretModelTurnsAboutItsBodyAndFiresFromItsBarrels) {
    for (const Json& model : Manifest()["turretModels"]) {
        const std::string what = model.value("type", "");
        const auto base = Cloud(model["base"]), body = Cloud(model["body"]);
        ASSERT_TRUE(base && body) << what;
        const auto barrel = model.contains("barrel") ? Cloud(model["barrel"]) : nullptr;
        // A model may go without a barrel, but one that is named in the manifest has to load.
        EXPECT_EQ(model.contains("barrel"), barrel != nullptr) << what;
        // Tests a point against the box around the whole cloud, with the voxels' outer faces and
        // the border included. An empty cloud leaves the limits turned round, so no point is
        // inside.
        const auto within = [](const VoxelCloudSO& cloud, glm::vec3 p) {
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const glm::vec4& v : cloud.localPositions) {
                lo = glm::min(lo, glm::vec3(v) - HALF);
                hi = glm::max(hi, glm::vec3(v) + HALF);
            }
            return glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi));
        };
        EXPECT_TRUE(within(*body, Vec(model["bodyPivot"]))) << what << ": the body tilts about a point outside it";
        if (barrel) {
            EXPECT_TRUE(within(*barrel, Vec(model["barrelPivot"]))) << what << ": the barrel turns about a point outside it";
        }
        ASSERT_FALSE(model["muzzles"].empty()) << what;
        // A muzzle is at a barrel's mouth: right at the model's front face there, nothing of it further on
        // around the shot's line (a tube's bore may be hollow, so "at" allows the bore's width).
        const float bore = 0.3f;
        for (const Json& m : model["muzzles"]) {
            // Left unscaled, since the clouds it is compared with are in the model's own units
            // too.
            const glm::vec3 muzzle = Vec(m);
            bool mouth = false, beyond = false;
            for (const VoxelCloudSO* cloud : {body.get(), barrel.get()}) {
                if (!cloud) continue;
                for (const glm::vec4& v : cloud->localPositions) {
                    const bool around = std::hypot(v.x - muzzle.x, v.y - muzzle.y) < bore;
                    // At least one voxel near the shot's line must have its front face exactly at
                    // the muzzle.
                    mouth = mouth || (around && std::fabs(v.z + HALF - muzzle.z) < 1e-3f);
                    // Any voxel near the line whose front face lies further forward would stand in
                    // the shot's way.
                    beyond = beyond || (around && v.z + HALF > muzzle.z + 1e-3f);
                }
            }
            EXPECT_TRUE(mouth && !beyond) << what << ": muzzle (" << muzzle.x << ", " << muzzle.y << ", " << muzzle.z
                                          << ") is not at the mouth of a barrel";
            EXPECT_GT(muzzle.z, Vec(model["bodyPivot"]).z) << what << ": shots leave forward";
        }
    }
}

// Looks through the materials a cloud is split into and needs the exact name.
bool Has(const VoxelCloudSO& cloud, const char* material) {
    return std::any_of(cloud.subClouds.begin(), cloud.subClouds.end(), [&](const VoxelCloudSO::SubCloud& s) { return s.material == material; });
}

TEST(CarParts, ChassisTakeTheirCarsPaintAndOpponentsLookTheirPart) {
    for (const Json& pair : Manifest()["chassisPairs"]) {
        const auto cloud = Cloud(pair["cloud"]);
        ASSERT_NE(cloud, nullptr);
        const std::string type = pair.value("type", "");
        EXPECT_TRUE(Has(*cloud, "VoxelPaint")) << type << " has nothing to tint per car";
        EXPECT_TRUE(Has(*cloud, "VoxelDark")) << type << " has no dark trim";
        EXPECT_TRUE(Has(*cloud, "VoxelLight") || Has(*cloud, "VoxelRedLight")) << type << " has no lights";
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the prefix.
        if (type.rfind("E_", 0) == 0) {
            EXPECT_TRUE(Has(*cloud, "VoxelRedLight")) << type << ": opponents show red lights";
            EXPECT_TRUE(Has(*cloud, "VoxelSpike") || Has(*cloud, "VoxelHazard")) << type << ": opponents carry spikes or hazard stripes";
        } else {
            EXPECT_TRUE(Has(*cloud, "VoxelGlass")) << type << " has no windows";
            EXPECT_FALSE(Has(*cloud, "VoxelSpike")) << type << ": spikes mark the opponents";
        }
    }
}

TEST(CarParts, EveryPropLoadsInItsParts) {
    std::ifstream in(CONTENT / "data" / "props.json");
    const Json props = Json::parse(in, nullptr, false, true);
    ASSERT_TRUE(props.is_object());
    // Maps each prop to whether it must be breakable. Names are erased as they turn up, so an
    // unknown or repeated name fails the lookup, and whatever is left at the end was missing from
    // the file.
    std::map<std::string, bool> expected{{"crate", true}, {"barrel", true}, {"repairPickup", false}, {"boostPad", false}, {"meteor", false}};
    for (const Json& prop : props["props"]) {
        const std::string name = prop.value("name", "");
        ASSERT_TRUE(expected.count(name)) << name;
        // Reading with [] would add an unknown name to the map. The ASSERT above makes sure the
        // name is there.
        EXPECT_EQ(prop.value("breakable", false), expected[name]) << name;
        EXPECT_GE(prop["parts"].size(), expected[name] ? 3u : 1u) << name << ": a breakable prop shatters into pieces";
        Occupancy all;
        std::size_t voxels = 0;
        for (const Json& part : prop["parts"]) {
            const auto cloud = Cloud(part);
            ASSERT_NE(cloud, nullptr) << part;
            all.Add(*cloud);
            voxels += cloud->localPositions.size();
        }
        // The set holds each cell once while the sum counts every voxel. Parts of 100 and 50
        // voxels that share one cell give 149 against 150.
        EXPECT_EQ(all.cells.size(), voxels) << name << ": two parts share a voxel";
        // The limit is for the whole prop with all its parts, not for each part.
        EXPECT_LE(voxels, 1000u) << name;
        // Comes last, because reading expected[name] after this would put the name back into the
        // map.
        expected.erase(name);
    }
    // begin() is read only when something is left, as an empty map has no first entry.
    EXPECT_TRUE(expected.empty()) << expected.size() << " props are missing, " << (expected.empty() ? "" : expected.begin()->first) << " first";
}

}  // namespace
}  // namespace zemba
