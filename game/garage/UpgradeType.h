// The stat upgrade kinds. An enumerator's name is part of its level's preference key ("n_Speedlevel")
// and of its analytics events, so members are never renamed or renumbered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zemba {

enum class UpgradeType : std::int32_t { Speed = 0, Durability = 1, Restoration = 2, Handling = 3 };

inline constexpr std::array<std::string_view, 4> UPGRADE_TYPE_NAMES = {"Speed", "Durability", "Restoration", "Handling"};
inline constexpr int UPGRADE_TYPE_COUNT = static_cast<int>(UPGRADE_TYPE_NAMES.size());

constexpr bool IsUpgradeType(UpgradeType type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < UPGRADE_TYPE_COUNT;
}

// "" outside the enumeration.
constexpr std::string_view UpgradeTypeName(UpgradeType type) {
    return IsUpgradeType(type) ? UPGRADE_TYPE_NAMES[static_cast<std::size_t>(type)] : std::string_view{};
}

constexpr std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < UPGRADE_TYPE_NAMES.size(); ++i)
        if (UPGRADE_TYPE_NAMES[i] == name) return static_cast<UpgradeType>(i);
    return std::nullopt;
}

}  // namespace zemba
