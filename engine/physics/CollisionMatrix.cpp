/*
 * Turns an authored table of layer names and ignored pairs into a symmetric matrix of collision
 * bits. Load and FromJson differ only in where the JSON comes from: both fill a
 * CollisionMatrixFile and hand it to Build, which starts from the default matrix, sets the names
 * and then clears bits for the ignore entries. An entry that names no layer is warned about and
 * skipped, so the others still count. For layers outside 0..31 the getters answer false, 0 or an
 * empty name, and the setters do nothing.
 */
#include "engine/physics/CollisionMatrix.h"

#include <charconv>
#include <map>
#include <vector>

#include "engine/storage/ContentLoader.h"

namespace zemba {
namespace {

bool InRange(int layer) { return layer >= 0 && layer < 32; }

// One side of an "ignore" entry: a layer by index, by name, or "*" for every layer.
struct LayerName {
    int index = -1;
    std::string name;
    bool every = false;
};

struct LayerPair {
    LayerName a, b;
};

// A number outside 0..31 still counts as read, with index -1, so 40 is reported by Build as a
// layer that does not exist. An empty string is refused because Resolve takes an empty name to
// mean that the side was given by index.
bool ReadSide(const OrderedJson& json, LayerName& out) {
    if (json.is_number_integer()) {
        const auto n = json.get<long long>();
        out.index = n >= 0 && n < 32 ? static_cast<int>(n) : -1;
        return true;
    }
    if (!json.is_string() || json.get_ref<const std::string&>().empty()) return false;
    out.name = json.get<std::string>();
    out.every = out.name == "*";
    return true;
}

[[maybe_unused]] bool ZembaReadContent(const OrderedJson& json, LayerPair& pair, std::string& problem) {
    if (json.is_array() && json.size() == 2 && ReadSide(json[0], pair.a) && ReadSide(json[1], pair.b)) return true;
    problem = "is not a pair of layers";
    return false;
}

struct CollisionMatrixFile {
    std::map<std::string, std::string> layers;  // index: name
    std::vector<LayerPair> ignore;
};
ZEMBA_RECORD(CollisionMatrixFile, layers, ignore)

// The layer a side names, given the names read so far; -1 when it names none.
int Resolve(const CollisionMatrix& m, const LayerName& side) {
    return side.name.empty() ? side.index : m.NameToLayer(side.name);
}

// Names first, so that ignore entries can name the layers.
CollisionMatrix Build(const CollisionMatrixFile& file, std::string_view label) {
    CollisionMatrix m;
    for (const auto& [key, name] : file.layers) {
        int layer = -1;
        auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
        const std::string field = "layers." + key;
        // The parse must also end at the end of the key: "9a" yields 9 but stops at the "a", so it
        // is rejected.
        if (ec != std::errc() || ptr != key.data() + key.size() || !InRange(layer))
            ContentLoader::Warn(label, field, "is not a layer 0..31", "ignored");
        else if (name.empty())
            ContentLoader::Warn(label, field, "is an empty name", "the layer stays unnamed");
        else
            m.SetLayerName(layer, name);
    }
    for (std::size_t i = 0; i < file.ignore.size(); ++i) {
        const LayerPair& pair = file.ignore[i];
        const int a = pair.a.every ? 0 : Resolve(m, pair.a);
        const int b = pair.b.every ? 0 : Resolve(m, pair.b);
        if (a < 0 || b < 0) {
            ContentLoader::Warn(label, "ignore[" + std::to_string(i) + "]", "names a layer that does not exist", "ignored");
            continue;
        }
        // A "*" side runs over 0..31, any other side over its one layer. ["*", 11] clears bit 11
        // in every row and, through the mirrored write, all of row 11.
        for (int x = pair.a.every ? 0 : a; x <= (pair.a.every ? 31 : a); ++x)
            for (int y = pair.b.every ? 0 : b; y <= (pair.b.every ? 31 : b); ++y) m.SetCollides(x, y, false);
    }
    return m;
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

// Writes both rows to keep the matrix symmetric: turning off 3 and 5 clears bit 5 of row 3 and bit
// 3 of row 5. With a equal to b, both references are the same row and the second write changes
// nothing.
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
    // Unnamed layers hold empty strings, so without this check an empty name would find the first
    // unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

CollisionMatrix CollisionMatrix::Load(const std::string& path) {
    CollisionMatrixFile file;
    ContentLoader::TryLoad(path, file);
    return Build(file, ContentLoader::Resolve(path).string());
}

CollisionMatrix CollisionMatrix::FromJson(const nlohmann::ordered_json& json, std::string_view fileLabel) {
    CollisionMatrixFile file;
    ContentLoader::TryFromJson(json, fileLabel, file);
    return Build(file, fileLabel);
}

}  // namespace zemba
