// zemba_card_art: the shop cards' art, drawn offscreen (no display needed) into the card sheet
// content/sprites/card_art.png + card_art.json, which zemba_sprite_atlas packs into the UI atlas:
//   card_locked, card_unlocked, card_equipped  the three borders of a card (a part not owned, owned,
//                                              equipped or being tried on)
//   part_NAME                                  each shop part's picture, rendered from its voxel
//                                              cloud as content/data/car_parts.json assembles it: a
//                                              chassis with the default bumper and tires, a bumper on
//                                              the default chassis, a tire with its rim, a turret model
// The pictures are cut out of their background by drawing each twice, over black and over white.
//   zemba_card_art [--content DIR] [--preview FILE]
// --preview also writes the whole sheet over a card's colour, for looking at it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "game/vehicle/CarParts.h"
#include "tools/gallery/PartModels.h"

namespace {

using namespace zemba;
using namespace zemba::gallery;

constexpr int CELL = 128;     // the atlas's cell
constexpr int PICTURE = 120;  // a part's picture
constexpr int SUPERSAMPLE = 2;
constexpr int COLUMNS = 4;

// Straight-alpha RGBA, top row first.
struct Sheet {
    int w = 0, h = 0;
    std::vector<glm::vec4> px;
    Sheet(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), glm::vec4(0.0f)) {}
    glm::vec4& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

// One sprite of the sheet: its place and how it is drawn into a picture of its size.
struct Sprite {
    std::string name;
    int w, h;
    std::function<std::optional<Sheet>()> draw;
};

glm::vec4 Pixel(const FrameCapture& c, int x, int y) {
    const std::size_t o = static_cast<std::size_t>((y * c.width + x) * 4);
    return glm::vec4(c.rgba[o], c.rgba[o + 1], c.rgba[o + 2], c.rgba[o + 3]) / 255.0f;
}

// The part cut out of its background: over black it shows colour times alpha, over white that plus
// one less alpha; averaged down SUPERSAMPLE times.
Sheet Matte(const FrameCapture& black, const FrameCapture& white) {
    Sheet out(black.width / SUPERSAMPLE, black.height / SUPERSAMPLE);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            glm::vec4 sum(0.0f);
            for (int dy = 0; dy < SUPERSAMPLE; ++dy)
                for (int dx = 0; dx < SUPERSAMPLE; ++dx) {
                    const glm::vec3 b = Pixel(black, x * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy);
                    const glm::vec3 w = Pixel(white, x * SUPERSAMPLE + dx, y * SUPERSAMPLE + dy);
                    const float a = std::clamp(1.0f - (w.r - b.r + w.g - b.g + w.b - b.b) / 3.0f, 0.0f, 1.0f);
                    sum += glm::vec4(b, 1.0f) * glm::vec4(1.0f, 1.0f, 1.0f, a);  // premultiplied colour, alpha
                }
            sum /= static_cast<float>(SUPERSAMPLE * SUPERSAMPLE);
            out.at(x, y) = sum.a > 1e-3f ? glm::vec4(glm::vec3(sum) / sum.a, sum.a) : glm::vec4(0.0f);
        }
    return out;
}

// A scene drawn over black and over white, as a cut-out picture.
template <class F>
std::optional<Sheet> Picture(Offscreen& view, F&& build) {
    std::optional<FrameCapture> shots[2];
    for (int i = 0; i < 2; ++i) {
        const float fog = static_cast<float>(i);
        shots[i] = view.Shoot([&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted, AmbianceManager& ambiance) {
            // The sky and the horizon too: the whole background is the one colour.
            ambiance.fogColor = ambiance.skyColor = ambiance.horizonColor = glm::vec4(fog, fog, fog, 1.0f);
            ambiance.ApplyParams();
            build(camera, painted);
        });
        if (!shots[i]) return std::nullopt;
    }
    return Matte(*shots[0], *shots[1]);
}

// ---- borders: a rounded frame, painted with its distance field ----

float RoundedBox(glm::vec2 p, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

Sheet Border(int w, int h, float width, glm::vec4 color, float glow) {
    Sheet s(w, h);
    const glm::vec2 half(static_cast<float>(w) * 0.5f - 2.0f, static_cast<float>(h) * 0.5f - 2.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f, static_cast<float>(y) + 0.5f - static_cast<float>(h) * 0.5f);
            const float d = RoundedBox(p, half, 14.0f);
            const float frame = std::clamp(0.5f - (std::fabs(d + width * 0.5f) - width * 0.5f), 0.0f, 1.0f);
            const float inner = glow > 0.0f && d < 0.0f ? std::exp(d / glow) * 0.45f : 0.0f;
            const float a = std::max(frame, inner) * color.a;
            s.at(x, y) = glm::vec4(glm::vec3(color), a);
        }
    return s;
}

// ---- the parts ----

int Find(const Json& list, std::string_view type) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].value("type", "") == type) return static_cast<int>(i);
    return -1;
}

// A car body of `chassis` with `bumper` on the default tires, seen from `eye`.
void Body(const Parts& parts, int chassis, int bumper, Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted,
          glm::vec3 eye, glm::vec3 target) {
    const Json& c = parts.Chassis()[static_cast<std::size_t>(chassis)];
    GameObject* root = GameObject::Create("Car");
    std::vector<std::string> clouds{c.value("cloud", "")};
    const Json& bumpers = c["bumperPairs"];
    if (bumper >= 0 && static_cast<std::size_t>(bumper) < bumpers.size()) clouds.push_back(bumpers[static_cast<std::size_t>(bumper)].value("cloud", ""));
    VoxelObject("Body", clouds, &root->transform(), {});
    if (!parts.Tires().empty()) Wheels(parts, parts.Tires()[0], &root->transform());
    painted.push_back({root, PaintFor(static_cast<std::size_t>(chassis))});
    LookAt(camera, eye, target, 28.0f);
}

std::vector<Sprite> Sprites(const Parts& parts, Offscreen& view) {
    std::vector<Sprite> sprites;
    sprites.push_back({"card_locked", 96, 120, [] { return std::optional(Border(96, 120, 4.0f, {0.42f, 0.45f, 0.55f, 1.0f}, 0.0f)); }});
    sprites.push_back({"card_unlocked", 96, 120, [] { return std::optional(Border(96, 120, 5.0f, {0.38f, 0.78f, 1.0f, 1.0f}, 0.0f)); }});
    sprites.push_back({"card_equipped", 96, 120, [] { return std::optional(Border(96, 120, 7.0f, {1.0f, 0.80f, 0.22f, 1.0f}, 9.0f)); }});
    const int defaultChassis = Find(parts.Chassis(), PartTypeInfo<ChassisType>::NAMES[0]);
    for (int i = 0; i < PartTypeCount<ChassisType>(); ++i) {
        if (!IsPlayerChassis(static_cast<ChassisType>(i))) continue;
        const std::string name(PartTypeInfo<ChassisType>::NAMES[static_cast<std::size_t>(i)]);
        const int chassis = Find(parts.Chassis(), name);
        if (chassis < 0) continue;
        sprites.push_back({"part_" + name, PICTURE, PICTURE, [&parts, &view, chassis] {
                               return Picture(view, [&](Camera& camera, auto& painted) { Body(parts, chassis, 0, camera, painted, {-6.6f, 4.5f, 8.6f}, {0.0f, 0.4f, 1.05f}); });
                           }});
    }
    for (int b = 0; b < PartTypeCount<BumperType>() && defaultChassis >= 0; ++b)
        sprites.push_back({"part_" + std::string(PartTypeInfo<BumperType>::NAMES[static_cast<std::size_t>(b)]), PICTURE, PICTURE,
                           [&parts, &view, defaultChassis, b] {
                               return Picture(view, [&](Camera& camera, auto& painted) {
                                   Body(parts, defaultChassis, b, camera, painted, {-3.4f, 2.6f, 8.4f}, {0.0f, 0.45f, 1.95f});
                               });
                           }});
    for (std::string_view name : PartTypeInfo<TireType>::NAMES) {
        const int t = Find(parts.Tires(), name);
        if (t < 0) continue;
        sprites.push_back({"part_" + std::string(name), PICTURE, PICTURE, [&parts, &view, t] {
                               return Picture(view, [&](Camera& camera, auto&) {
                                   const Json& info = parts.Tires()[static_cast<std::size_t>(t)];
                                   const float scale = info.value("scale", 1.0f);
                                   Tire(parts, info, nullptr, {0.0f, 0.0f, 0.0f}, Math::AngleAxis(55.0f, Math::WORLD_UP));
                                   LookAt(camera, glm::vec3(0.9f, 0.55f, 1.35f) * scale * 1.35f, {0.0f, 0.0f, 0.0f}, 34.0f);
                               });
                           }});
    }
    for (std::string_view name : PartTypeInfo<TurretType>::NAMES) {
        const int m = Find(parts.Turrets(), name);
        if (m < 0) continue;
        sprites.push_back({"part_" + std::string(name), PICTURE, PICTURE, [&parts, &view, m] {
                               return Picture(view, [&](Camera& camera, auto&) {
                                   const Json& model = parts.Turrets()[static_cast<std::size_t>(m)];
                                   Turret(model, nullptr, {0.0f, 0.0f, 0.0f}, 35.0f);
                                   LookAt(camera, {1.75f, 1.35f, 2.1f}, {0.0f, 0.34f, 0.3f}, 34.0f);
                               });
                           }});
    }
    return sprites;
}

bool WriteSheet(const Sheet& sheet, const std::filesystem::path& path) {
    FrameCapture png;
    png.width = sheet.w;
    png.height = sheet.h;
    png.rgba.resize(sheet.px.size() * 4);
    for (std::size_t i = 0; i < sheet.px.size(); ++i)
        for (int k = 0; k < 4; ++k)
            png.rgba[i * 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(std::clamp(sheet.px[i][k], 0.0f, 1.0f) * 255.0f));
    return WritePng(png, path.string());
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = Content::Path("");
    std::optional<std::filesystem::path> previewFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--content" && i + 1 < argc) content = argv[++i];
        else if (arg == "--preview" && i + 1 < argc) previewFile = argv[++i];
        else {
            std::printf("usage: zemba_card_art [--content DIR] [--preview FILE]\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    Parts parts;
    Offscreen view(PICTURE * SUPERSAMPLE, PICTURE * SUPERSAMPLE);
    if (!view.Open("zemba_card_art")) return 1;
    const std::vector<Sprite> sprites = Sprites(parts, view);
    const int rows = (static_cast<int>(sprites.size()) + COLUMNS - 1) / COLUMNS;
    Sheet sheet(COLUMNS * CELL, rows * CELL);
    Json placed = Json::object();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = sprites[i];
        const std::optional<Sheet> picture = s.draw();
        if (!picture) {
            std::fprintf(stderr, "zemba_card_art: %s could not be drawn\n", s.name.c_str());
            return 1;
        }
        const int x0 = static_cast<int>(i % COLUMNS) * CELL + (CELL - s.w) / 2, y0 = static_cast<int>(i / COLUMNS) * CELL + (CELL - s.h) / 2;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) sheet.at(x0 + x, y0 + y) = const_cast<Sheet&>(*picture).at(x, y);
        placed[s.name] = {{"x", x0}, {"y", y0}, {"w", s.w}, {"h", s.h}};
    }
    const std::filesystem::path folder = content / "sprites";
    if (!WriteSheet(sheet, folder / "card_art.png")) return 1;
    Json j;
    j["size"] = {sheet.w, sheet.h};
    j["sprites"] = placed;
    std::ofstream(folder / "card_art.json") << j.dump(2) << '\n';
    std::printf("zemba_card_art: %zu sprites into %s\n", sprites.size(), (folder / "card_art.png").c_str());
    if (previewFile) {
        Sheet over = sheet;
        const glm::vec3 card(0.16f, 0.18f, 0.27f);
        for (glm::vec4& p : over.px) p = glm::vec4(glm::mix(card, glm::vec3(p), p.a), 1.0f);
        if (!WriteSheet(over, *previewFile)) return 1;
    }
    return 0;
}
