/*
 * Reads the stored battle count, raising a negative one to 0.
 */
#include "game/battle/BattleCounter.h"

#include <algorithm>

#include "engine/storage/PreferenceStore.h"

namespace zemba {

int BattleCounter::Get() { return std::max(0, Prefs::GetInt(KEY, 0)); }

}  // namespace zemba
