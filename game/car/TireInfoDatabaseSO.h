// The wheel of every tire type: the tire infos of the car parts manifest (content/data/car_parts.json,
// "tireInfos"), each naming a tire shape of content/data/tires.json, whose meshes are built once at
// load. The wheels put a tire's meshes on the car and scale the wheel by its `scale`; the garage's
// preview does the same.
//
// Like the voxel database, taken whole or not at all: a manifest that leaves out a tire type (or names
// a shape tires.json does not have) is refused with one error line listing the missing types.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/JsonRecord.h"
#include "game/car/TireMesh.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct TireInfo {
    TireType type{};
    TireMeshes mesh;  // built at the template wheel radius
    std::string tireMaterial, rimMaterial;
    float scale = 1.0f;  // of the wheel and its wheel collider; 1 is the template's size
};

struct TireInfoDatabaseSO {
    static constexpr const char* MANIFEST = "data/car_parts.json";
    static constexpr const char* SHAPES = "data/tires.json";

    std::vector<TireInfo> tireInfos;
    std::string source;  // the file it was read from, for log lines

    // The first info of that type, or none.
    const TireInfo* GetTireInfo(TireType type) const;

    // Paths lie inside content/ unless absolute. None, after the error line, when refused.
    static std::optional<TireInfoDatabaseSO> Load(const std::filesystem::path& manifest = MANIFEST,
                                                  const std::filesystem::path& shapes = SHAPES);
    static std::optional<TireInfoDatabaseSO> FromJson(const OrderedJson& manifest, std::string_view fileLabel,
                                                      const std::vector<TireShape>& shapes);
    // The game's database, loaded at first use; an empty one (wheels keep their meshes) when refused.
    static const std::shared_ptr<const TireInfoDatabaseSO>& Shared();
};

}  // namespace zemba
