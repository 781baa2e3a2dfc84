// Smooth 2-D gradient noise: see Noise.h.
#include "engine/random/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zemba {

namespace {

// Lattice corners hash to one of eight unit gradients; a hash instead of a permutation table keeps the
// pattern free of a 256-cell period.
std::uint32_t HashCorner(std::uint32_t ix, std::uint32_t iy) {
    std::uint32_t h = ix * 0x8da6b343u ^ iy * 0xd8163841u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float Gradient(std::uint32_t hash, float dx, float dy) {
    constexpr float D = 0.70710678f;
    switch (hash & 7u) {
        case 0: return dx;
        case 1: return -dx;
        case 2: return dy;
        case 3: return -dy;
        case 4: return D * (dx + dy);
        case 5: return D * (-dx + dy);
        case 6: return D * (dx - dy);
        default: return D * (-dx - dy);
    }
}

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The integer cell of a coordinate, wrapped to 32 bits (the pattern repeats only every 2^32 units).
std::uint32_t Cell(float floored) {
    double d = static_cast<double>(floored);
    if (std::fabs(d) >= 9.0e18) return 0u;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(d));
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float x0 = std::floor(x);
    float y0 = std::floor(y);
    float fx = x - x0;
    float fy = y - y0;
    std::uint32_t ix = Cell(x0);
    std::uint32_t iy = Cell(y0);

    float n00 = Gradient(HashCorner(ix, iy), fx, fy);
    float n10 = Gradient(HashCorner(ix + 1u, iy), fx - 1.0f, fy);
    float n01 = Gradient(HashCorner(ix, iy + 1u), fx, fy - 1.0f);
    float n11 = Gradient(HashCorner(ix + 1u, iy + 1u), fx - 1.0f, fy - 1.0f);
    float u = Fade(fx);
    float v = Fade(fy);
    float n = Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
    // With unit gradients |n| <= sqrt(2)/2, so this spans [0, 1]; the clamp only absorbs rounding.
    return std::clamp(0.5f + 0.70710678f * n, 0.0f, 1.0f);
}

}  // namespace zemba
