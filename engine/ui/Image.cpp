/*
 * Guards the fill amount that an image stores.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zemba {

void Image::SetFillAmount(float value) {
    // Tested before the clamp, whose comparisons are false for NaN and would not replace it.
    if (std::isnan(value)) {
        Debug::LogWarning("Image '" + name() + "': fill amount is not a number; keeping the previous fill.");
        return;
    }
    fill = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace zemba
