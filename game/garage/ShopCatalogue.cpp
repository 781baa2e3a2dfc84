/*
 * Reads the shop's card settings and repairs them, so that each part the shop sells ends up with a
 * card. Load and FromJson take the JSON from different places, and both hand the result to
 * Validate, which goes through SoldParts in shop order and warns about what it changes. Shared
 * keeps one loaded catalogue for the whole run. Repairs stay in memory, so a faulty file is warned
 * about again on the next load.
 */
#include "game/garage/ShopCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Content.h"

namespace zemba {
namespace {

// Every part the shop sells, in shop order.
std::vector<std::string> SoldParts() {
    std::vector<std::string> names;
    // Only the chassis are filtered, since that enumeration also holds some that are not a
    // player's; the other three kinds are sold whole.
    for (int i = 0; i < PartTypeCount<ChassisType>(); ++i)
        if (IsPlayerChassis(static_cast<ChassisType>(i))) names.emplace_back(PartTypeInfo<ChassisType>::NAMES[static_cast<std::size_t>(i)]);
    for (std::string_view n : PartTypeInfo<BumperType>::NAMES) names.emplace_back(n);
    for (std::string_view n : PartTypeInfo<TireType>::NAMES) names.emplace_back(n);
    for (std::string_view n : PartTypeInfo<TurretType>::NAMES) names.emplace_back(n);
    return names;
}

bool IsFirstOfItsKind(std::string_view name) {
    return name == PartTypeInfo<ChassisType>::NAMES[0] || name == PartTypeInfo<BumperType>::NAMES[0] ||
           name == PartTypeInfo<TireType>::NAMES[0] || name == PartTypeInfo<TurretType>::NAMES[0];
}

bool IsIdentifier(std::string_view id) {
    if (id.size() != 10) return false;
    for (char c : id)
        if (c < 'a' || c > 'z') return false;
    return true;
}

}  // namespace

std::string ShopCatalogue::IdentifierFromName(std::string_view partName) {
    // FNV-1a of the name, then ten base-26 digits of a 64-bit mix of it.
    std::uint64_t h = 1469598103934665603ull;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the identifier.
    for (char c : partName) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::string id;
    for (int i = 0; i < 10; ++i) {
        // Each letter follows another round of mixing, with products wrapping modulo 2^64; a
        // remainder of 0 gives 'a' and 25 gives 'z'. Bought flags are keyed by these letters, so
        // changing a constant here would lose purchases stored under them.
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        id += static_cast<char>('a' + h % 26);
    }
    return id;
}

void ShopCatalogue::Validate(std::string_view fileLabel) {
    const std::vector<std::string> sold = SoldParts();
    for (auto it = cards.begin(); it != cards.end();) {
        if (std::find(sold.begin(), sold.end(), it->first) == sold.end()) {
            ContentLoader::Warn(fileLabel, "cards." + it->first, "is not a part the shop sells", "ignored");
            it = cards.erase(it);
        } else {
            ++it;
        }
    }
    // Filled in shop order, so of two cards with the same identifier the part listed earlier keeps
    // it and the later one gets the fallback.
    std::set<std::string> taken;
    for (const std::string& name : sold) {
        auto it = cards.find(name);
        if (it == cards.end()) {
            ContentLoader::Warn(fileLabel, "cards", "has no card for " + name, "using a card made from its name");
            // A card made here goes through the checks below too, which is how a missing first
            // part still becomes owned from the start.
            it = cards.emplace(name, ShopCardSettings{IdentifierFromName(name)}).first;
        }
        ShopCardSettings& card = it->second;
        if (!IsIdentifier(card.identifier) || taken.contains(card.identifier)) {
            const std::string fallback = IdentifierFromName(name);
            ContentLoader::Warn(fileLabel, "cards." + name + ".identifier",
                                taken.contains(card.identifier) ? "is used by another card" : "is not ten letters a-z",
                                "using " + fallback);
            card.identifier = fallback;
        }
        taken.insert(card.identifier);
        if (IsFirstOfItsKind(name) && !card.startBought) {
            ContentLoader::Warn(fileLabel, "cards." + name + ".startBought", "is false, but a new player has it equipped", "using true");
            card.startBought = true;
        }
    }
}

ShopCatalogue ShopCatalogue::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    ShopCatalogue catalogue = ContentLoader::FromJson<ShopCatalogue>(json, fileLabel, ContentFields::Optional);
    catalogue.Validate(fileLabel);
    return catalogue;
}

ShopCatalogue ShopCatalogue::Load(const std::string& path) {
    ShopCatalogue catalogue;
    ContentLoader::TryLoad(path, catalogue, ContentFields::Optional);
    // Runs whatever TryLoad answered: if no cards were read, each sold part gets one made from its
    // name.
    catalogue.Validate(ContentLoader::Resolve(path).string());
    return catalogue;
}

const ShopCatalogue& ShopCatalogue::Shared() {
    static const ShopCatalogue shared = Load(Content::Path(CONTENT_PATH));
    return shared;
}

}  // namespace zemba
