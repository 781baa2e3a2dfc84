// What a run's report says about the garage visits it made (the "garage" section of --report): one
// entry per visit, in order, with the Money count the visit found, the last battle's payout it
// credited, the count as that payout went in, what came in and went out while it lasted (payout,
// tutorial top-up and bonus in; purchases out), the count on leaving (null while the visit lasts),
// the battle counter once the payout is in, and every turret's level at the visit's last frame. A
// loop test reads from it that nothing was lost or paid twice between two visits.
//
// The visits outlive the scene; the run clears them when it begins (ClearVisits).
#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class ResourceController;

struct GarageVisit {
    std::optional<int> moneyFound;
    int payout = 0;
    std::optional<int> moneyOnArrival;  // none until the payout is in
    long long earned = 0;
    long long spent = 0;
    std::optional<int> moneyOnLeaving;
    int battleCounter = 0;
    std::vector<int> turretLevels;  // by TurretType; -1 = not owned
};

class GarageReport : public Component {
public:
    static constexpr const char* SECTION = "garage";

    static const std::vector<GarageVisit>& Visits();
    static void ClearVisits();
    static nlohmann::ordered_json ToJson(const std::vector<GarageVisit>& visits);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnMoneyChanged(ResourceController* money);
    void ReadTurretLevels(GarageVisit& visit) const;

    Ref<ResourceController> money;  // whose changes we count
    std::size_t visit = 0;          // this scene's entry in Visits()
    bool arrived = false;
    int lastCount = 0;
};

}  // namespace zemba
