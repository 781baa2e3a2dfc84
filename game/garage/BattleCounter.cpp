/*
 * Reads the battle counter under its key, bounded to non-negative ints.
 */
#include "game/garage/BattleCounter.h"

#include <limits>

#include "game/garage/StoredValues.h"

namespace zemba {

int BattleCounter::Read() { return StoredValues::ReadInt(KEY, 0, 0, std::numeric_limits<int>::max()); }

}  // namespace zemba
