// zemba_car_gallery: pictures of the car parts as content/data/car_parts.json assembles them, drawn
// offscreen (no display needed), for looking at the art until the game has its car-gallery scene.
//   zemba_car_gallery [--out DIR] [--width W] [--height H]
// writes into DIR (default .):
//   cars.png          every chassis with a bumper, tires and a turret, seen from the front left
//   cars-side.png     the same cars side on (orthographic), a row per group
//   cars-rear.png     the same cars from behind
//   bumpers-NAME.png  every chassis with one bumper design
//   parts.png         the turret models, the tires and the props
//   closeup-NAME.png  with --closeups: each chassis alone, front left and rear right in one picture
// and prints each chassis's voxel count and the roof height under its turret mount.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/gallery/PartModels.h"

namespace {

using namespace zemba;
using namespace zemba::gallery;

// Writes each picture it draws as a PNG, naming it on stdout.
class Gallery {
public:
    Gallery(int width, int height) : view(width, height) {}
    bool Open() { return view.Open("zemba_car_gallery"); }

    template <class F>
    bool Shoot(const std::filesystem::path& file, F&& build) {
        const std::optional<FrameCapture> picture =
            view.Shoot([&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted, AmbianceManager&) { build(camera, painted); });
        if (!picture || !WritePng(*picture, file.string())) return false;
        std::printf("%s\n", file.c_str());
        return true;
    }

private:
    Offscreen view;
};

// Roof height of a chassis under a point: the top face of the highest voxel within one voxel of (x, z).
float RoofAt(const VoxelCloudSO& cloud, float x, float z) {
    float top = -1.0f;
    for (const glm::vec4& p : cloud.localPositions)
        if (std::abs(p.x - x) < 0.14f && std::abs(p.z - z) < 0.14f) top = std::max(top, p.y + 0.0695f);
    return top;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = ".";
    int width = 1600, height = 900;
    bool closeups = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--width" && i + 1 < argc) width = std::atoi(argv[++i]);
        else if (arg == "--height" && i + 1 < argc) height = std::atoi(argv[++i]);
        else if (arg == "--closeups") closeups = true;
        else {
            std::printf("usage: zemba_car_gallery [--out DIR] [--width W] [--height H] [--closeups]\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    Parts parts;
    const std::size_t chassisCount = parts.Chassis().size();
    if (chassisCount == 0) {
        std::fprintf(stderr, "zemba_car_gallery: content/data/car_parts.json lists no chassis\n");
        return 1;
    }
    for (std::size_t c = 0; c < chassisCount; ++c) {
        const Json& pair = parts.Chassis()[c];
        const auto cloud = VoxelCloudLoader::LoadContent(pair.value("cloud", ""));
        if (!cloud) continue;
        std::printf("%-11s %-22s %5d voxels", pair.value("type", "").c_str(), pair.value("cloud", "").c_str(), cloud->VoxelCount());
        if (const Json* l = parts.Location(pair.value("type", ""))) {
            const glm::vec3 p = Vec((*l)["position"]);
            std::printf("   mount (%.3f, %.3f, %.3f), roof there %.3f", p.x, p.y, p.z, RoofAt(*cloud, p.x, p.z));
        }
        std::printf("\n");
        for (const Json& b : pair["bumperPairs"])
            if (const auto bumper = VoxelCloudLoader::LoadContent(b.value("cloud", "")))
                std::printf("    %-9s %-30s %5d voxels\n", b.value("type", "").c_str(), b.value("cloud", "").c_str(), bumper->VoxelCount());
    }

    Gallery gallery(width, height);
    if (!gallery.Open()) return 1;

    // Three rows: the five the player owns, then the opponents four and four.
    auto slot = [](std::size_t c) {
        const std::size_t row = c < 5 ? 0 : (c < 9 ? 1 : 2);
        const std::size_t col = c < 5 ? c : (c - 5) % 4;
        const float offset = row == 0 ? 0.0f : 2.75f;
        return glm::vec2(11.0f - static_cast<float>(col) * 5.5f - offset, -static_cast<float>(row) * 7.0f);
    };
    const glm::vec3 FRONT_EYE{5.0f, 16.0f, 17.0f};
    bool ok = true;
    for (const auto& [file, yaw, eye, fov] :
         {std::tuple{"cars.png", 0.0f, FRONT_EYE, 46.0f}, std::tuple{"cars-rear.png", 180.0f, FRONT_EYE, 46.0f}})
        ok &= gallery.Shoot(out / file, [&, yaw = yaw, eye = eye, fov = fov](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, -8}, {80, 60});
            for (std::size_t c = 0; c < chassisCount; ++c) {
                const glm::vec2 s = slot(c);
                painted.push_back({Car(parts, c, c, c, c, {s.x, 0, s.y}, yaw), PaintFor(c)});
            }
            LookAt(camera, eye, {0, 0, -6.5f}, fov);
        });
    ok &= gallery.Shoot(out / "cars-side.png", [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
        for (std::size_t c = 0; c < chassisCount; ++c) {
            const glm::vec2 s = slot(c);
            painted.push_back({Car(parts, c, c, c, c, {s.x * 1.3f, -s.y * 0.55f, 0.0f}, -90.0f), PaintFor(c)});
        }
        camera.orthographic = true;
        camera.orthographicSize = 10.0f;
        camera.transform().SetPositionAndRotation({0.0f, 4.6f, 40.0f}, Math::LookRotation({0, 0, -1}, Math::WORLD_UP));
    });
    for (std::size_t b = 0; b < 5; ++b) {
        const Json& pairs = parts.Chassis()[0]["bumperPairs"];
        const std::string design = b < pairs.size() ? std::filesystem::path(pairs[b].value("cloud", "")).filename().string() : std::to_string(b);
        ok &= gallery.Shoot(out / ("bumpers-" + design + ".png"), [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, -8}, {80, 60});
            for (std::size_t c = 0; c < chassisCount; ++c) {
                const glm::vec2 s = slot(c);
                painted.push_back({Car(parts, c, b, 0, b, {s.x, 0, s.y}, 0.0f), PaintFor(c)});
            }
            LookAt(camera, FRONT_EYE, {0, 0, -6.5f}, 46.0f);
        });
    }
    ok &= gallery.Shoot(out / "parts.png", [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>&) {
        Floor({0, 0, 0}, {60, 60});
        for (std::size_t t = 0; t < parts.Turrets().size(); ++t)
            Turret(parts.Turrets()[t], nullptr, {3.2f - static_cast<float>(t) * 1.6f, 0, 2.0f}, 35.0f, true);
        for (std::size_t t = 0; t < parts.Tires().size(); ++t) {
            const Json& info = parts.Tires()[t];
            const TireMeshes* m = parts.TireMeshesNamed(info.value("mesh", ""));
            if (!m) continue;
            const float scale = info.value("scale", 1.0f);
            const glm::vec3 at{2.8f - static_cast<float>(t) * 1.4f, 0.425f * scale, -0.2f};
            const glm::quat turn = Math::AngleAxis(60.0f, Math::WORLD_UP);
            std::string tireMaterial = "Tyre", rimMaterial = "VoxelMetal";
            for (const TireShape& s : parts.tireShapes)
                if (s.name == info.value("mesh", "")) tireMaterial = s.tireMaterial, rimMaterial = s.rimMaterial;
            MeshObject("Tire", m->tire, tireMaterial, nullptr, at, turn, scale);
            MeshObject("Rim", m->rim, rimMaterial, nullptr, at, turn, scale);
        }
        float x = 5.0f;
        for (const Json& prop : parts.props["props"]) {
            std::vector<std::string> clouds;
            for (const Json& p : prop["parts"]) clouds.push_back(p.get<std::string>());
            const bool centred = prop.value("name", "") == "meteor";
            VoxelObject(prop.value("name", "prop"), clouds, nullptr, {x, centred ? 0.8f : 0.0f, -3.4f});
            x -= 2.6f;
        }
        LookAt(camera, {2.0f, 6.0f, 8.5f}, {0.0f, 0.4f, -0.8f}, 50.0f);
    });
    for (std::size_t c = 0; closeups && c < chassisCount; ++c) {
        const std::string name = std::filesystem::path(parts.Chassis()[c].value("cloud", "car")).filename().string();
        ok &= gallery.Shoot(out / ("closeup-" + name + ".png"), [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, 0}, {40, 40});
            painted.push_back({Car(parts, c, c, c, c, {-2.6f, 0, 0}, 0.0f), PaintFor(c)});
            painted.push_back({Car(parts, c, c, c, c, {2.6f, 0, 0}, 180.0f), PaintFor(c)});
            LookAt(camera, {-5.5f, 4.2f, 7.0f}, {0.0f, 0.7f, 0.0f}, 48.0f);
        });
    }
    return ok ? 0 : 1;
}
