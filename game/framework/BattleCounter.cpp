/*
 * Reads the stored battle index with 0 as default and lower bound.
 */
#include "game/framework/BattleCounter.h"

#include <limits>

#include "game/framework/StoredValues.h"

namespace zemba {

int BattleCounter::Read() { return StoredValues::ReadInt(KEY, 0, 0, std::numeric_limits<int>::max()); }

}  // namespace zemba
