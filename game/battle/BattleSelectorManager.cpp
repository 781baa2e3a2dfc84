/*
 * Reads the stored battle counter, raising a negative value to 0.
 */
#include "game/battle/BattleSelectorManager.h"

#include <algorithm>

#include "engine/storage/PreferenceStore.h"

namespace zemba {

int BattleSelectorManager::GetBattleIndex() { return std::max(0, Prefs::GetInt(nextBattleKey, 0)); }

}  // namespace zemba
