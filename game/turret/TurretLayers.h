// Physics layers named in turret content, as the current world's collision matrix numbers them. A
// name the matrix does not know adds nothing (the content tests check the shipped names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

std::uint32_t TurretLayerMask(const std::vector<std::string>& layerNames);
int TurretLayer(std::string_view name);  // the default layer 0 for an unknown name

}  // namespace zemba
