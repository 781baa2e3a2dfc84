// The voxel clouds of every chassis and of every bumper fitted to it: the chassis pairs of the car
// parts manifest (content/data/car_parts.json, "chassisPairs"), every cloud read once at load. Car
// assembly merges a car's two clouds into its body; the garage's preview does the same.
//
// A manifest is taken whole or not at all: one that leaves out a chassis type, or a bumper type of any
// chassis, or whose cloud for one of them cannot be read, is refused with one error line listing every
// missing pair ("ChassisC (BumperB, BumperE), E_ChassisJ"), because any config the garage or the level
// data makes must find its art. A bad entry (a type that is no member, a cloud that is no content name)
// is named and left out, and so counts as missing.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/JsonRecord.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct VoxelCloudSO;

template <class E>
struct CloudEnumPair {
    E type{};
    std::shared_ptr<const VoxelCloudSO> cloud;
};
using BumperPair = CloudEnumPair<BumperType>;
struct ChassisPair : CloudEnumPair<ChassisType> {
    std::vector<BumperPair> bumperPairs;  // one per bumper type fitted to this chassis
};

struct CarVoxelDatabaseSO {
    static constexpr const char* MANIFEST = "data/car_parts.json";

    std::vector<ChassisPair> chassisPairs;
    std::string source;  // the file it was read from, for log lines

    // The first chassis pair of that type gives the chassis cloud, and the first bumper pair of that
    // type within it the bumper cloud; what is not found stays empty (both start empty).
    void GetVoxelClouds(ChassisType chassis, BumperType bumper, std::shared_ptr<const VoxelCloudSO>& chassisCloud,
                        std::shared_ptr<const VoxelCloudSO>& bumperCloud) const;
    // Both clouds of the pair are there.
    bool HasClouds(ChassisType chassis, BumperType bumper) const;

    // `manifest` lies inside content/ unless it is absolute. None, after the error line, when refused.
    static std::optional<CarVoxelDatabaseSO> Load(const std::filesystem::path& manifest = MANIFEST);
    // The manifest's "chassisPairs" member (its other members are not this database's).
    static std::optional<CarVoxelDatabaseSO> FromJson(const OrderedJson& manifest, std::string_view fileLabel);
    // The game's database, loaded at first use; an empty one (no car finds a body) when refused.
    static const std::shared_ptr<const CarVoxelDatabaseSO>& Shared();
};

}  // namespace zemba
