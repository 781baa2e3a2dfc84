/*
 * Keeps a list of garage visits that outlives the component, and turns it into JSON for the run
 * report. Start opens an entry and listens to Money, each change is booked as earned or spent,
 * Update fills in the payout once it has been credited, and OnDestroy closes the entry with the
 * last count seen.
 */
#include "game/garage/GarageReport.h"

#include <string>

#include "engine/core/RunReport.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/MainMenuInitializer.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/TurretUpgradeManager.h"

namespace zemba {
namespace {

std::vector<GarageVisit>& AllVisits() {
    static std::vector<GarageVisit> visits;
    return visits;
}

// An empty optional becomes JSON null, so "not known" stays distinct from a count of 0.
nlohmann::ordered_json OrNull(const std::optional<int>& v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(); }

}  // namespace

const std::vector<GarageVisit>& GarageReport::Visits() { return AllVisits(); }

void GarageReport::ClearVisits() { AllVisits().clear(); }

nlohmann::ordered_json GarageReport::ToJson(const std::vector<GarageVisit>& visits) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const GarageVisit& v : visits) {
        nlohmann::ordered_json levels = nlohmann::ordered_json::object();
        // The position is cast to the turret type, so the vector must stay in enum order. A visit
        // whose levels were never read gives an empty object.
        for (std::size_t t = 0; t < v.turretLevels.size(); ++t)
            levels[std::string(PartTypeName(static_cast<TurretType>(t)))] = v.turretLevels[t];
        list.push_back({{"moneyFound", OrNull(v.moneyFound)}, {"payout", v.payout}, {"moneyOnArrival", OrNull(v.moneyOnArrival)},
                        {"earned", v.earned}, {"spent", v.spent}, {"moneyOnLeaving", OrNull(v.moneyOnLeaving)},
                        {"battleCounter", v.battleCounter}, {"turretLevels", std::move(levels)}});
    }
    return list;
}

void GarageReport::Start() {
    // An index is kept instead of a pointer, because a later emplace_back may move the entries.
    visit = AllVisits().size();
    GarageVisit& v = AllVisits().emplace_back();
    money = ResourceManager::Find(ResourceType::Money);
    if (ResourceController* m = money.Get()) {
        v.moneyFound = lastCount = m->GetResource();
        m->ResourceChangedEvent.Add(this, &GarageReport::OnMoneyChanged);
    }
    // The lambda captures nothing, so it does not depend on this component still existing.
    RunReport::AddSection(SECTION, [] { return ToJson(Visits()); });
}

// Books the difference from the previous count: 150 to 400 adds 250 to earned, then 400 to 300
// adds 100 to spent.
void GarageReport::OnMoneyChanged(ResourceController* m) {
    GarageVisit& v = AllVisits()[visit];
    const int count = m->GetResource();
    (count > lastCount ? v.earned : v.spent) += count > lastCount ? count - lastCount : lastCount - count;
    lastCount = count;
}

void GarageReport::Update() {
    // ClearVisits may have emptied the list during the visit, leaving the index past its end.
    if (visit >= AllVisits().size()) return;
    GarageVisit& v = AllVisits()[visit];
    if (arrived) {
        ReadTurretLevels(v);
        return;
    }
    const MainMenuInitializer* startup = MainMenuInitializer::instance();
    // This tests whether a count is present, not its value, so arriving with 0 Money still counts.
    if (!startup || !startup->MoneyAfterPayout()) return;
    arrived = true;
    v.payout = startup->lastLevelResult.currencyGain;
    v.moneyOnArrival = startup->MoneyAfterPayout();
    v.battleCounter = BattleSelectorManager::GetBattleIndex();
    ReadTurretLevels(v);
}

// The count and the levels are the visit's last: at the scene's end the counter may go first.
void GarageReport::OnDestroy() {
    // Unsubscribes so that the event does not call a destroyed component.
    if (ResourceController* m = money.Get()) m->ResourceChangedEvent.Remove(this, &GarageReport::OnMoneyChanged);
    if (arrived && visit < AllVisits().size()) AllVisits()[visit].moneyOnLeaving = lastCount;
}

void GarageReport::ReadTurretLevels(GarageVisit& v) const {
    const TurretUpgradeManager* upgrades = TurretUpgradeManager::instance();
    // Without a manager the levels from the last successful read stay in the entry.
    if (!upgrades) return;
    v.turretLevels.resize(static_cast<std::size_t>(PartTypeCount<TurretType>()));
    for (int t = 0; t < PartTypeCount<TurretType>(); ++t)
        v.turretLevels[static_cast<std::size_t>(t)] = upgrades->PeekLevel(static_cast<TurretType>(t));
}

}  // namespace zemba
