/*
 * Get shares one instance, built by its first call, while a direct Load goes to the content loader
 * again.
 */
#include "game/vehicle/ArenaPickupTuning.h"

namespace zemba {

const ArenaPickupTuning& ArenaPickupTuning::Get() {
    static const ArenaPickupTuning tuning = Load(FILE);
    return tuning;
}

ArenaPickupTuning ArenaPickupTuning::Load(const std::filesystem::path& path) {
    return ContentLoader::Load<ArenaPickupTuning>(path, ContentFields::Required);
}

}  // namespace zemba
