// The run's state hash: one 64-bit number that two runs share when their simulations took the same
// path, bit for bit. It is folded at the end of every fixed step, after the physics step and its
// contact callbacks, over every rigid body's pose (the bits of its position and rotation), every
// VehicleUnit's hit points and every VoxelStructure's alive flags. Two runs with one seed, one frame
// step and one input give one hash whatever the worker count; the hash kept every N steps shows
// at which step two runs part.
//
// It only reads: folding completes a car's carve in flight so its flags can be read (the carve's
// result does not depend on when it is completed), and nothing else waits on it. Velocities, timers
// and what is drawn are left out: a difference there reaches a pose or a hit point within a step or
// two, or never matters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace zemba {

class PhysicsWorld;
class VehicleUnit;
class VoxelStructure;

class StateHash final : public FrameSystem {
public:
    struct Sample {
        std::uint64_t step;  // fixed steps since the hash was installed, from 1
        std::uint64_t hash;
    };

    // Hands a new hash to the current world, which owns it. The world's physics is made first so
    // that every step's fold runs after the physics step.
    static StateHash& Install();

    explicit StateHash(World& owner);

    void FixedStep(float dt) override;

    std::uint64_t value() const { return hash; }
    std::uint64_t steps() const { return stepCount; }
    // Keeps the value every `interval` steps (0: none); room for `expectedSamples` is made now.
    void KeepEvery(int interval, std::size_t expectedSamples);
    std::span<const Sample> samples() const { return kept; }

    // Sixteen lower-case hex digits.
    static std::string ToHex(std::uint64_t value);

private:
    void Fold(std::uint64_t word);
    void FoldBytes(const void* bytes, std::size_t count);
    void Rescan();

    World& world;             // the world owns this system, so it outlives it
    PhysicsWorld& physics;    // made before this system by Install, owned by the same world
    std::uint64_t hash;
    std::uint64_t stepCount = 0;
    std::uint64_t scannedAttachments = ~0ull;
    std::vector<Ref<VehicleUnit>> units;        // creation order
    std::vector<Ref<VoxelStructure>> structures;
    int interval = 0;
    std::vector<Sample> kept;
};

}  // namespace zemba
