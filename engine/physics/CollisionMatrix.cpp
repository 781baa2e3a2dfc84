#include "engine/physics/CollisionMatrix.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace zemba {
namespace {

bool InRange(int layer) { return layer >= 0 && layer < 32; }

void Warn(std::string_view file, std::string_view field, std::string_view problem, std::string_view fallback) {
    Debug::LogWarning(std::string(file) + ": field '" + std::string(field) + "' " + std::string(problem) + "; " +
                      std::string(fallback) + ".");
}

// A layer named by index (number or numeric string) or by name; -1 when it names none.
int ResolveLayer(const CollisionMatrix& m, const nlohmann::json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        return n >= 0 && n < 32 ? static_cast<int>(n) : -1;
    }
    if (v.is_string()) return m.NameToLayer(v.get<std::string>());
    return -1;
}

}  // namespace

CollisionMatrix::CollisionMatrix() {
    rows.fill(0xffffffffu);
    names[0] = "Default";
}

bool CollisionMatrix::Collides(int a, int b) const {
    if (!InRange(a) || !InRange(b)) return false;
    return (rows[static_cast<std::size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetCollides(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) return;
    auto& ra = rows[static_cast<std::size_t>(a)];
    auto& rb = rows[static_cast<std::size_t>(b)];
    if (collide) {
        ra |= 1u << b;
        rb |= 1u << a;
    } else {
        ra &= ~(1u << b);
        rb &= ~(1u << a);
    }
}

std::uint32_t CollisionMatrix::Row(int layer) const { return InRange(layer) ? rows[static_cast<std::size_t>(layer)] : 0u; }

const std::string& CollisionMatrix::LayerName(int layer) const {
    static const std::string none;
    return InRange(layer) ? names[static_cast<std::size_t>(layer)] : none;
}

void CollisionMatrix::SetLayerName(int layer, std::string name) {
    if (InRange(layer)) names[static_cast<std::size_t>(layer)] = std::move(name);
}

int CollisionMatrix::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

CollisionMatrix CollisionMatrix::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogWarning(path + ": cannot be read; every layer collides with every layer.");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        Debug::LogWarning(path + ": is not valid JSON; every layer collides with every layer.");
        return {};
    }
    return FromJson(json, path);
}

CollisionMatrix CollisionMatrix::FromJson(const nlohmann::json& json, std::string_view file) {
    CollisionMatrix m;
    if (!json.is_object()) {
        Warn(file, "(root)", "is not an object", "every layer collides with every layer");
        return m;
    }
    if (auto it = json.find("layers"); it != json.end()) {
        if (!it->is_object()) {
            Warn(file, "layers", "is not an object of index: name", "layers stay unnamed");
        } else {
            for (auto& [key, value] : it->items()) {
                int layer = -1;
                auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
                const std::string field = "layers." + key;
                if (ec != std::errc() || ptr != key.data() + key.size() || !InRange(layer)) {
                    Warn(file, field, "is not a layer 0..31", "ignored");
                } else if (!value.is_string() || value.get<std::string>().empty()) {
                    Warn(file, field, "is not a non-empty name", "the layer stays unnamed");
                } else {
                    m.SetLayerName(layer, value.get<std::string>());
                }
            }
        }
    }
    if (auto it = json.find("ignore"); it != json.end()) {
        if (!it->is_array()) {
            Warn(file, "ignore", "is not an array of layer pairs", "every layer collides with every layer");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                const auto& pair = (*it)[i];
                const std::string field = "ignore[" + std::to_string(i) + "]";
                if (!pair.is_array() || pair.size() != 2) {
                    Warn(file, field, "is not a pair of layers", "ignored");
                    continue;
                }
                const bool anyA = pair[0] == "*";
                const bool anyB = pair[1] == "*";
                const int a = anyA ? 0 : ResolveLayer(m, pair[0]);
                const int b = anyB ? 0 : ResolveLayer(m, pair[1]);
                if (a < 0 || b < 0) {
                    Warn(file, field, "names a layer that does not exist", "ignored");
                    continue;
                }
                for (int x = anyA ? 0 : a; x <= (anyA ? 31 : a); ++x)
                    for (int y = anyB ? 0 : b; y <= (anyB ? 31 : b); ++y) m.SetCollides(x, y, false);
            }
        }
    }
    return m;
}

}  // namespace zemba
