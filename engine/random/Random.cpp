// Seeded uniform random numbers: see Random.h.
#include "engine/random/Random.h"

#include <algorithm>
#include <cmath>

namespace zemba {

namespace {

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Directions are normalised only when the sample is this far from the centre, where rounding is small.
constexpr float MIN_DIRECTION_LENGTH_SQ = 1e-6f;

}  // namespace

RandomStream::RandomStream(std::uint64_t seed) { InitState(seed); }

void RandomStream::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix64(x);
    std::uint64_t b = SplitMix64(x);
    state = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
             static_cast<std::uint32_t>(b >> 32)};
    if (state == State{}) state[0] = 1;  // SplitMix64 never yields this pair, but the generator needs it
}

void RandomStream::SetState(const State& saved) {
    if (saved == State{}) {
        InitState(0);
        return;
    }
    state = saved;
}

std::uint32_t RandomStream::NextUInt() {
    const std::uint32_t result = Rotl(state[1] * 5u, 7) * 9u;
    const std::uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 11);
    return result;
}

float RandomStream::value() {
    // The top 24 bits are exact in a float; dividing by 2^24 - 1 reaches 1 exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomStream::Range(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return a;  // no range to draw from
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    // Double keeps the span finite for any pair of floats; the clamp absorbs the last rounding.
    double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * value();
    return std::clamp(static_cast<float>(v), lo, hi);
}

int RandomStream::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Multiply-shift with rejection of the few low products that would favour small results.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(product >> 32));
}

glm::vec3 RandomStream::insideUnitSphere() {
    // Rejection from the cube: exactly uniform and free of trigonometry (about 1.9 tries).
    for (;;) {
        glm::vec3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec2 RandomStream::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

glm::vec3 RandomStream::onUnitSphere() {
    for (;;) {
        glm::vec3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        float lengthSq = p.x * p.x + p.y * p.y + p.z * p.z;
        if (lengthSq <= 1.0f && lengthSq >= MIN_DIRECTION_LENGTH_SQ) return p / std::sqrt(lengthSq);
    }
}

glm::quat RandomStream::rotationUniform() {
    // A uniform point of the 4-ball, projected onto the 3-sphere, is a uniform rotation.
    for (;;) {
        float w = value() * 2.0f - 1.0f;
        float x = value() * 2.0f - 1.0f;
        float y = value() * 2.0f - 1.0f;
        float z = value() * 2.0f - 1.0f;
        float lengthSq = w * w + x * x + y * y + z * z;
        if (lengthSq <= 1.0f && lengthSq >= MIN_DIRECTION_LENGTH_SQ) {
            float inverse = 1.0f / std::sqrt(lengthSq);
            return glm::quat(w * inverse, x * inverse, y * inverse, z * inverse);
        }
    }
}

RandomStream& Random::Shared() {
    static RandomStream shared(0);
    return shared;
}

void Random::InitState(std::uint64_t seed) { Shared().InitState(seed); }
float Random::value() { return Shared().value(); }
float Random::Range(float a, float b) { return Shared().Range(a, b); }
int Random::Range(int a, int b) { return Shared().Range(a, b); }
glm::vec3 Random::insideUnitSphere() { return Shared().insideUnitSphere(); }
glm::vec2 Random::insideUnitCircle() { return Shared().insideUnitCircle(); }
glm::vec3 Random::onUnitSphere() { return Shared().onUnitSphere(); }
glm::quat Random::rotationUniform() { return Shared().rotationUniform(); }

}  // namespace zemba
