/*
 * Joins two content files into one wheel per tire type: the manifest says which shape and scale a
 * type has, and the shapes file gives the geometry that TireMesh turns into meshes. Load reads
 * both and passes them to FromJson, which drops unusable entries one by one and only then checks
 * that no type is left without a wheel. Shared keeps one result for the whole program.
 */
#include "game/car/TireInfoDatabaseSO.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/ContentLoader.h"
#include "game/car/CarManifest.h"
#include "game/vehicle/CarPartsContent.h"

namespace zemba {
namespace {

struct TireEntry {
    // Starts as no member of the enum, so an entry without a usable type fails the IsPartType
    // check instead of passing for the first type.
    TireType type = static_cast<TireType>(-1);
    std::string mesh;
    float scale = 1.0f;
};
// The wheel wells of the car art hold tires up to scale 1.3 (content/voxels/README.md).
ZEMBA_RECORD(TireEntry, (type, Check{}.Required()), (mesh, Check::Name().Required().NotEmpty()),
             (scale, Check::Between(0.5, 1.3).Required()))

struct TireManifest {
    std::vector<TireEntry> tireInfos;
};
ZEMBA_RECORD(TireManifest, (tireInfos, Check{}.Required()))

}  // namespace

// The pointer leads into the vector, so it holds only as long as the database lives and its list
// is not changed.
const TireInfo* TireInfoDatabaseSO::GetTireInfo(TireType type) const {
    auto it = std::find_if(tireInfos.begin(), tireInfos.end(), [&](const TireInfo& t) { return t.type == type; });
    return it == tireInfos.end() ? nullptr : &*it;
}

std::optional<TireInfoDatabaseSO> TireInfoDatabaseSO::FromJson(const OrderedJson& manifest, std::string_view fileLabel,
                                                              const std::vector<TireShape>& shapes) {
    const auto entries = ContentLoader::FromJson<TireManifest>(CarManifest::Members(manifest, {"tireInfos"}), fileLabel);
    TireInfoDatabaseSO db;
    db.source = std::string(fileLabel);
    for (std::size_t i = 0; i < entries.tireInfos.size(); ++i) {
        const TireEntry& entry = entries.tireInfos[i];
        if (!IsPartType(entry.type)) continue;  // named by the loader
        auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const TireShape& s) { return s.name == entry.mesh; });
        // Not fatal by itself: another entry may still supply the type. If none does, the check
        // after the loop refuses the manifest.
        if (shape == shapes.end()) {
            ContentLoader::Warn(fileLabel, "tireInfos[" + std::to_string(i) + "].mesh",
                                "names the tire '" + entry.mesh + "', which tires.json does not have", "left out");
            continue;
        }
        db.tireInfos.push_back({entry.type, TireMesh::Build(*shape), shape->tireMaterial, shape->rimMaterial, entry.scale});
    }
    std::string missing;
    // Checks the finished list and not the entries, so a type counts as missing whether it was
    // never listed or was left out above.
    for (int t = 0; t < PartTypeCount<TireType>(); ++t)
        if (!db.GetTireInfo(static_cast<TireType>(t)))
            missing += (missing.empty() ? "" : ", ") + std::string(PartTypeName(static_cast<TireType>(t)));
    if (!missing.empty()) {
        Debug::LogError(db.source + ": the tire database is refused: it has no wheel for " + missing + "; wheels keep their meshes.");
        return std::nullopt;
    }
    return db;
}

std::optional<TireInfoDatabaseSO> TireInfoDatabaseSO::Load(const std::filesystem::path& manifest, const std::filesystem::path& shapes) {
    const std::string file = ContentLoader::Resolve(manifest).string();
    const std::optional<OrderedJson> json = CarManifest::Read(file);
    if (!json) return std::nullopt;
    // If no shapes could be loaded the list is empty, no entry finds its mesh, and FromJson
    // refuses the manifest.
    return FromJson(*json, file, TireMesh::LoadShapes(ContentLoader::Resolve(shapes)));
}

const std::shared_ptr<const TireInfoDatabaseSO>& TireInfoDatabaseSO::Shared() {
    // Initialised once, even when several threads ask first together. A refused load is kept as an
    // empty database and not tried again.
    static const std::shared_ptr<const TireInfoDatabaseSO> shared = [] {
        std::optional<TireInfoDatabaseSO> db = Load();
        return std::make_shared<const TireInfoDatabaseSO>(db ? std::move(*db) : TireInfoDatabaseSO{});
    }();
    return shared;
}

}  // namespace zemba
