/*
 * Turns the designers' price data into tables that can be looked up by part or upgrade kind.
 * Loading from disk and parsing given JSON both end in the same validation, which drops names that
 * are not sold and fills gaps from a default-constructed economy. Look-ups after that never change
 * the tables, so one shared instance can serve every reader.
 */
#include "game/garage/GarageEconomy.h"

#include "engine/core/Content.h"
#include "engine/text/Format.h"

namespace zemba {
namespace {

template <class E>
bool IsSoldPart(std::string_view name) {
    // For chassis a known name is not enough: the enum also holds ones a player cannot own, and
    // those must not get a price.
    const std::optional<E> part = PartTypeFromName<E>(name);
    if constexpr (std::is_same_v<E, ChassisType>)
        return part && IsPlayerChassis(*part);
    else
        return part.has_value();
}

bool IsSoldPartName(std::string_view name) {
    return IsSoldPart<ChassisType>(name) || IsSoldPart<BumperType>(name) || IsSoldPart<TireType>(name);
}

}  // namespace

int GarageEconomy::PriceByName(std::string_view name) const {
    // The map's ordering compares std::string only, so the view has to be copied into a key for
    // the search.
    auto it = partPrices.find(std::string(name));
    return it == partPrices.end() ? -1 : it->second;
}

const std::vector<int>& GarageEconomy::UpgradeCosts(UpgradeType type) const {
    // Static, so the returned reference stays valid when the kind has no list; callers then see
    // zero levels to buy.
    static const std::vector<int> none;
    auto it = statUpgradeCosts.find(std::string(UpgradeTypeName(type)));
    return it == statUpgradeCosts.end() ? none : it->second;
}

void GarageEconomy::Validate(std::string_view fileLabel) {
    const GarageEconomy defaults;
    for (auto it = partPrices.begin(); it != partPrices.end();) {
        // This test must come before the price check: at() below throws for a name without a
        // default. Every part that counts as sold therefore needs an entry in the header's default
        // table.
        if (!IsSoldPartName(it->first)) {
            ContentLoader::Warn(fileLabel, "partPrices." + it->first, "is not a part the shop sells", "ignored");
            it = partPrices.erase(it);
            continue;
        }
        // Both ends are allowed. A BumperB price of -5 becomes the default 250, while 0 stays as a
        // free part.
        if (it->second < 0 || it->second > MAX_PRICE) {
            const int fallback = defaults.partPrices.at(it->first);
            ContentLoader::Warn(fileLabel, "partPrices." + it->first, "is out of range [0, " + ContentLoader::Text(MAX_PRICE) + "]",
                                "using the default " + FormatInt(fallback));
            it->second = fallback;
        }
        ++it;
    }
    std::string missing;
    // Walks the defaults, not partPrices, so adding entries inside the loop is harmless. The
    // absent names are gathered into one warning.
    for (const auto& [name, price] : defaults.partPrices) {
        if (partPrices.contains(name)) continue;
        missing += (missing.empty() ? "" : ", ") + name;
        partPrices.emplace(name, price);
    }
    if (!missing.empty()) ContentLoader::Warn(fileLabel, "partPrices", "has no price of " + missing, "using their defaults");
    for (auto it = statUpgradeCosts.begin(); it != statUpgradeCosts.end();) {
        if (UpgradeTypeFromName(it->first)) {
            ++it;
            continue;
        }
        ContentLoader::Warn(fileLabel, "statUpgradeCosts." + it->first, "is not an upgrade kind", "ignored");
        it = statUpgradeCosts.erase(it);
    }
    // The string is reused; without clearing it, absent parts would be listed among the upgrade
    // kinds.
    missing.clear();
    for (const auto& [name, costs] : defaults.statUpgradeCosts) {
        if (statUpgradeCosts.contains(name)) continue;
        missing += (missing.empty() ? "" : ", ") + name;
        statUpgradeCosts.emplace(name, costs);
    }
    if (!missing.empty()) ContentLoader::Warn(fileLabel, "statUpgradeCosts", "has no price list of " + missing, "using their defaults");
}

GarageEconomy GarageEconomy::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    GarageEconomy economy = ContentLoader::FromJson<GarageEconomy>(json, fileLabel, ContentFields::Optional);
    economy.Validate(fileLabel);
    return economy;
}

GarageEconomy GarageEconomy::Load(const std::string& path) {
    GarageEconomy economy;
    // The outcome is not tested: validation runs either way.
    ContentLoader::TryLoad(path, economy, ContentFields::Optional);
    economy.Validate(ContentLoader::Resolve(path).string());
    return economy;
}

const GarageEconomy& GarageEconomy::Shared() {
    // Loaded once, so later edits to the content do not show until the next run.
    static const GarageEconomy shared = Load(Content::Path(CONTENT_PATH));
    return shared;
}

}  // namespace zemba
