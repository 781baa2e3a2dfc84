/*
 * Builds the table from chassis and bumper types to voxel clouds out of the car parts manifest,
 * and answers lookups in it. Loading is all or nothing: entries with known types get their clouds
 * loaded, then every chassis and bumper combination is checked, and a single gap refuses the
 * database. After a refusal the shared instance is an empty database, so callers get null clouds,
 * not a null database.
 */
#include "game/car/CarVoxelDatabaseSO.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/ContentLoader.h"
#include "engine/storage/File.h"
#include "game/car/CarManifest.h"
#include "game/vehicle/CarPartsContent.h"
#include "game/voxel/VoxelCloudLoader.h"

namespace zemba {
namespace {

// The manifest's entries as written: types start outside their enumerations, so an entry that never
// names its type does not count.
struct BumperEntry {
    BumperType type = static_cast<BumperType>(-1);
    std::string cloud;
};
ZEMBA_RECORD(BumperEntry, (type, Check{}.Required()), (cloud, Check::ContentPath().Required().NotEmpty()))

struct ChassisEntry {
    ChassisType type = static_cast<ChassisType>(-1);
    std::string cloud;
    std::vector<BumperEntry> bumperPairs;
};
ZEMBA_RECORD(ChassisEntry, (type, Check{}.Required()), (cloud, Check::ContentPath().Required().NotEmpty()),
             (bumperPairs, Check{}.Required()))

struct ChassisManifest {
    std::vector<ChassisEntry> chassisPairs;
};
ZEMBA_RECORD(ChassisManifest, (chassisPairs, Check{}.Required()))

const ChassisPair* FindChassis(const std::vector<ChassisPair>& pairs, ChassisType type) {
    // The first match wins, so a later entry of the same type is never found. The pointer leads
    // into the vector and holds only while that is not changed.
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const ChassisPair& p) { return p.type == type; });
    return it == pairs.end() ? nullptr : &*it;
}

const BumperPair* FindBumper(const ChassisPair& chassis, BumperType type) {
    auto it = std::find_if(chassis.bumperPairs.begin(), chassis.bumperPairs.end(), [&](const BumperPair& p) { return p.type == type; });
    return it == chassis.bumperPairs.end() ? nullptr : &*it;
}

// "ChassisC (BumperB, BumperE), E_ChassisJ": the chassis without a cloud, and the bumpers a chassis
// lacks; empty when every pair is there.
std::string MissingPairs(const std::vector<ChassisPair>& pairs) {
    std::string out;
    // Walks the enumeration, not the entries, so a type the manifest never mentions is noticed
    // too. This relies on the values running from 0 without gaps.
    for (int c = 0; c < PartTypeCount<ChassisType>(); ++c) {
        const auto chassisType = static_cast<ChassisType>(c);
        const ChassisPair* chassis = FindChassis(pairs, chassisType);
        std::string bumpers;
        if (chassis && chassis->cloud)
            for (int b = 0; b < PartTypeCount<BumperType>(); ++b) {
                const BumperPair* bumper = FindBumper(*chassis, static_cast<BumperType>(b));
                // A bumper entry with a null cloud counts as missing, just like one that is not
                // listed.
                if (bumper && bumper->cloud) continue;
                bumpers += (bumpers.empty() ? "" : ", ") + std::string(PartTypeName(static_cast<BumperType>(b)));
            }
        // A chassis without an entry or a cloud arrives here with no bumpers collected and is
        // named alone. One that has its cloud but lacks BumperB yields "ChassisC (BumperB)".
        if (chassis && chassis->cloud && bumpers.empty()) continue;
        out += (out.empty() ? "" : ", ") + std::string(PartTypeName(chassisType));
        if (!bumpers.empty()) out += " (" + bumpers + ")";
    }
    return out;
}

}  // namespace

void CarVoxelDatabaseSO::GetVoxelClouds(ChassisType chassis, BumperType bumper, std::shared_ptr<const VoxelCloudSO>& chassisCloud,
                                        std::shared_ptr<const VoxelCloudSO>& bumperCloud) const {
    // Cleared first, so a failed lookup cannot leave clouds from an earlier call in the caller's
    // pointers. A known chassis with an unknown bumper still returns its chassis cloud, so callers
    // have to test both.
    chassisCloud.reset();
    bumperCloud.reset();
    const ChassisPair* pair = FindChassis(chassisPairs, chassis);
    if (!pair) return;
    chassisCloud = pair->cloud;
    if (const BumperPair* b = FindBumper(*pair, bumper)) bumperCloud = b->cloud;
}

bool CarVoxelDatabaseSO::HasClouds(ChassisType chassis, BumperType bumper) const {
    std::shared_ptr<const VoxelCloudSO> c, b;
    GetVoxelClouds(chassis, bumper, c, b);
    return c && b;
}

std::optional<CarVoxelDatabaseSO> CarVoxelDatabaseSO::FromJson(const OrderedJson& manifest, std::string_view fileLabel) {
    // Only chassisPairs is passed on, since the manifest also holds members that belong to other
    // readers.
    const auto entries = ContentLoader::FromJson<ChassisManifest>(CarManifest::Members(manifest, {"chassisPairs"}), fileLabel);
    CarVoxelDatabaseSO db;
    db.source = std::string(fileLabel);
    for (const ChassisEntry& entry : entries.chassisPairs) {
        // Skipping an entry does not refuse the database by itself; the check after the loop does,
        // if a real type is left uncovered.
        if (!IsPartType(entry.type)) continue;  // named by the loader
        // The reference stays valid through the inner loop, because only the pair's own bumper
        // list grows there.
        ChassisPair& pair = db.chassisPairs.emplace_back();
        pair.type = entry.type;
        pair.cloud = VoxelCloudLoader::LoadContent(entry.cloud);
        for (const BumperEntry& bumper : entry.bumperPairs)
            if (IsPartType(bumper.type)) pair.bumperPairs.push_back({bumper.type, VoxelCloudLoader::LoadContent(bumper.cloud)});
    }
    if (const std::string missing = MissingPairs(db.chassisPairs); !missing.empty()) {
        Debug::LogError(db.source + ": the car voxel database is refused: it has no cloud for " + missing +
                        "; no car gets a voxel body.");
        return std::nullopt;
    }
    return db;
}

std::optional<CarVoxelDatabaseSO> CarVoxelDatabaseSO::Load(const std::filesystem::path& manifest) {
    const std::string file = ContentLoader::Resolve(manifest).string();
    const std::optional<OrderedJson> json = CarManifest::Read(file);
    // Read has already logged the reason, so nothing more is reported here.
    if (!json) return std::nullopt;
    return FromJson(*json, file);
}

const std::shared_ptr<const CarVoxelDatabaseSO>& CarVoxelDatabaseSO::Shared() {
    static const std::shared_ptr<const CarVoxelDatabaseSO> shared = [] {
        std::optional<CarVoxelDatabaseSO> db = Load();
        // With the empty fallback HasClouds is false for every pair, so CarInitializer keeps the
        // config's parts and leaves the voxel body uninitialised. The load is not tried again.
        return std::make_shared<const CarVoxelDatabaseSO>(db ? std::move(*db) : CarVoxelDatabaseSO{});
    }();
    return shared;
}

}  // namespace zemba
