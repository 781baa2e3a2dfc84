// The path of a shake: offsets from the anchor that zig-zag back and forth, optionally shrinking to
// nothing, built once when the shake starts so each frame only samples it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace zemba {

struct ShakeParams {
    float duration = 1.0f;     // seconds
    int vibrato = 10;          // direction changes per second
    float randomness = 90.0f;  // degrees, 0..180: how far each leg may turn away from straight back
    bool fadeOut = true;       // the offsets shrink linearly to nothing over the shake
};

class ShakePath {
public:
    // dimensions 2 shakes in the xy plane (z stays 0), 3 in space. strength is the largest offset per
    // axis. Draws from `randomState` (any value; advanced here), so the same state gives the same path.
    // Legs = vibrato x duration rounded, at least 2.
    void Build(int dimensions, glm::vec3 strength, const ShakeParams& params, std::uint64_t& randomState);

    // Offset at fraction f of the shake (clamped to [0, 1]); exactly zero at both ends.
    glm::vec3 Sample(float f) const;

    // Turning points including the two zero ends (legs + 1).
    const std::vector<glm::vec3>& Points() const { return points; }

private:
    std::vector<glm::vec3> points;
};

}  // namespace zemba
