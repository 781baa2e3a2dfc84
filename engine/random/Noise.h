// Smooth 2-D gradient noise for organic wobble (turret aim, idle sway). Deterministic and stateless:
// the same (x, y) always gives the same value, independent of the random generator.
#pragma once

namespace zemba {

// Gradient (Perlin-style) noise with one lattice cell per unit, mapped to [0, 1]. Continuous with a
// continuous first derivative; exactly 0.5 at integer lattice points, so sample off the lattice (for
// example PerlinNoise(t, 0.5f)) when a moving value is wanted. Non-finite input returns 0.5.
float PerlinNoise(float x, float y);

}  // namespace zemba
