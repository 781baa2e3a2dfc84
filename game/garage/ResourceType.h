// The game's currencies. An enumerator's name is part of its preference key ("n_Money_count"), so
// members are never renamed or renumbered.
#pragma once

#include <cstdint>
#include <string_view>

namespace zemba {

enum class ResourceType : std::int32_t { Money = 0 };

inline constexpr int RESOURCE_TYPE_COUNT = 1;

constexpr bool IsResourceType(ResourceType type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < RESOURCE_TYPE_COUNT;
}

constexpr std::string_view ResourceTypeName(ResourceType type) {
    switch (type) {
        case ResourceType::Money: return "Money";
    }
    return "";
}

}  // namespace zemba
