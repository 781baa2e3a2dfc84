/*
 * Loads the car feedback numbers once and adds a check that compares the two cross-fade limits
 * with each other, which a range check on single values cannot do.
 */
#include "game/car/CarFeedbackTuning.h"

namespace zemba {

const CarFeedbackTuning& CarFeedbackTuning::Get() {
    static const CarFeedbackTuning tuning = Load(FILE);
    return tuning;
}

CarFeedbackTuning CarFeedbackTuning::Load(const std::filesystem::path& path) {
    CarFeedbackTuning t = ContentLoader::Load<CarFeedbackTuning>(path, ContentFields::Required);
    // The cross-fade divides by the width of its band.
    const glm::vec2 limits = t.engineSound.crossfadeLimits;
    // The negated form also catches equal limits: [10, 10] would make the divisor zero. Both are
    // replaced together, giving [4, 18].
    if (!(limits.y > limits.x)) {
        const glm::vec2 fallback = CarFeedbackTuning{}.engineSound.crossfadeLimits;
        ContentLoader::Warn(ContentLoader::Resolve(path).string(), "engineSound.crossfadeLimits",
                            "has an upper limit that is not above its lower one",
                            "using the default [" + ContentLoader::Text(fallback.x) + ", " + ContentLoader::Text(fallback.y) + "]");
        t.engineSound.crossfadeLimits = fallback;
    }
    return t;
}

}  // namespace zemba
