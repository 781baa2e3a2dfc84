// Seeded uniform random numbers. One shared generator (Random) serves gameplay so that a headless run
// with --seed replays exactly; code that must not disturb that sequence owns a RandomStream instead.
//
// The generator is xoshiro128** seeded through SplitMix64, and every value below is built from its raw
// 32-bit words with integer arithmetic and IEEE float operations only (no standard-library
// distributions and no trigonometry), so a seed gives the same values on every platform and compiler.
#pragma once

#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace zemba {

// splitmix64: advances `state` and returns 64 well-mixed bits. Fully specified, so every machine draws the
// same numbers; also the seeding step of the streams below and of small generators elsewhere.
inline std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

class RandomStream {
public:
    using State = std::array<std::uint32_t, 4>;

    explicit RandomStream(std::uint64_t seed = 0);

    void InitState(std::uint64_t seed);
    // Saves and restores the exact position in the sequence. The all-zero state, which the generator
    // could never leave, is replaced by the state of seed 0.
    State GetState() const { return state; }
    void SetState(const State& saved);

    std::uint32_t NextUInt();  // 32 raw bits

    // Uniform in [0, 1], both ends possible (2^24 evenly spaced values).
    float value();
    // Uniform in [min(a, b), max(a, b)], both ends possible.
    float Range(float a, float b);
    // Uniform integer in [a, b), without modulo bias; b <= a returns a.
    int Range(int a, int b);
    glm::vec3 insideUnitSphere();  // uniform in the solid ball, |p| <= 1
    glm::vec2 insideUnitCircle();  // uniform in the disc, |p| <= 1
    glm::vec3 onUnitSphere();      // uniform direction, |p| == 1 up to rounding
    glm::quat rotationUniform();   // uniform over all rotations, unit length

private:
    State state{};
};

// The shared stream. Main thread only.
class Random final {
public:
    Random() = delete;

    // Before any call the shared stream is in the state of seed 0.
    static void InitState(std::uint64_t seed);
    static float value();
    static float Range(float a, float b);
    static int Range(int a, int b);
    static glm::vec3 insideUnitSphere();
    static glm::vec2 insideUnitCircle();
    static glm::vec3 onUnitSphere();
    static glm::quat rotationUniform();

    static RandomStream& Shared();
};

}  // namespace zemba
