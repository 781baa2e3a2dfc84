// The part types a car is built from. Their integer values are stored in save files and level data, so
// members are never renumbered; there is no E_ChassisH or E_ChassisI (E_ChassisJ follows E_ChassisG).
// The turret type lives here too: a car's parts name it, and the turret module builds on the car's.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemba {

enum class ChassisType {
    ChassisA = 0, ChassisB = 1, ChassisC = 2, ChassisD = 3, ChassisE = 4,
    E_ChassisA = 5, E_ChassisB = 6, E_ChassisC = 7, E_ChassisD = 8, E_ChassisE = 9,
    E_ChassisF = 10, E_ChassisG = 11, E_ChassisJ = 12,
};
enum class BumperType { BumperA = 0, BumperB = 1, BumperC = 2, BumperD = 3, BumperE = 4 };
enum class TireType { TireA = 0, TireB = 1, TireC = 2, TireD = 3, TireE = 4 };
enum class TurretType { MachineGun = 0, Minigun = 1, Sniper = 2, Bazooka = 3, RocketLauncher = 4 };

// Each part enumeration's members in value order, with the names analytics events and content files
// use ("ChassisB-BumperA-TireC-Sniper-2").
template <class E>
struct PartTypeInfo;

template <>
struct PartTypeInfo<ChassisType> {
    static constexpr std::string_view KIND = "ChassisType";
    static constexpr std::array<std::string_view, 13> NAMES = {
        "ChassisA", "ChassisB", "ChassisC", "ChassisD", "ChassisE", "E_ChassisA", "E_ChassisB",
        "E_ChassisC", "E_ChassisD", "E_ChassisE", "E_ChassisF", "E_ChassisG", "E_ChassisJ"};
};
template <>
struct PartTypeInfo<BumperType> {
    static constexpr std::string_view KIND = "BumperType";
    static constexpr std::array<std::string_view, 5> NAMES = {"BumperA", "BumperB", "BumperC", "BumperD", "BumperE"};
};
template <>
struct PartTypeInfo<TireType> {
    static constexpr std::string_view KIND = "TireType";
    static constexpr std::array<std::string_view, 5> NAMES = {"TireA", "TireB", "TireC", "TireD", "TireE"};
};
template <>
struct PartTypeInfo<TurretType> {
    static constexpr std::string_view KIND = "TurretType";
    static constexpr std::array<std::string_view, 5> NAMES = {"MachineGun", "Minigun", "Sniper", "Bazooka", "RocketLauncher"};
};

template <class E>
constexpr int PartTypeCount() { return static_cast<int>(PartTypeInfo<E>::NAMES.size()); }

// True for the members of E; a value read from a save file or level data may be anything.
template <class E>
constexpr bool IsPartType(E value) {
    const int v = static_cast<int>(value);
    return v >= 0 && v < PartTypeCount<E>();
}

// The member's name, or "" for a value outside the enumeration.
template <class E>
constexpr std::string_view PartTypeName(E value) {
    return IsPartType(value) ? PartTypeInfo<E>::NAMES[static_cast<std::size_t>(value)] : std::string_view{};
}

template <class E>
constexpr std::optional<E> PartTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < PartTypeInfo<E>::NAMES.size(); ++i)
        if (PartTypeInfo<E>::NAMES[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// The chassis a player can own in the garage; the others drive for the opponents only.
constexpr bool IsPlayerChassis(ChassisType type) { return IsPartType(type) && static_cast<int>(type) <= 4; }

}  // namespace zemba
