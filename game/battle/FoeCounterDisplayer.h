// The opponent counter, "alive/total": each opponent's tracker registers it at its start of play,
// and its destruction counts it down. A destroyed foe is never counted back.
//
// Decisions: a foe registered twice is counted once, and a foe counts down once however often it is
// destroyed, so the counter never reads more foes alive than are in play.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

class FoeCounterDisplayer : public MonoSingleton<FoeCounterDisplayer> {
public:
    // ---- authored ----
    Ref<RichTextLabel> counterLabel;

    int aliveFoeCount = 0;
    int maxFoeCount = 0;

    void RegisterFoe(VehicleUnit* foe);

    void Awake() override;
    void OnDestroy() override;

private:
    void OnFoeDestroyed(VehicleUnit* foe);
    void UpdateLabel();

    std::vector<Ref<VehicleUnit>> foes;  // registered and not yet destroyed
    std::vector<Ref<VehicleUnit>> fallen;
};

}  // namespace zemba
