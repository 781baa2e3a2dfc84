// The garage as screenshots show it, on a portrait phone screen (405 x 720 pixels, 9:16): each main panel,
// a card being tried on mid-wobble, the payout of a won battle in its popup, the currency bonus cooling
// down, and the stat upgrade rows part-way up with Money to spend. The payout, bonus and upgrade views
// write what they show (a result record, a claim time, levels and Money) into the run's data folder,
// so run them with a --data-dir of their own.
#pragma once

namespace zemba {

enum class GarageView { Vehicle, Battle, Turret, TryOn, Payout, Bonus, Upgrades };

void BuildGarageView(GarageView view);

}  // namespace zemba
