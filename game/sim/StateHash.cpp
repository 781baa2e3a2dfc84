/*
 * Keeps a running 64-bit hash of the simulation, so that two runs can be compared by one number.
 * Each FixedStep folds the step count, the body poses, the units' HP and the voxel states into the
 * value the step before left, so a difference carries on into later steps. Order counts: bodies
 * and components must come in the same order in both runs.
 */
#include "game/sim/StateHash.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/jobs/JobHandle.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

// The 64-bit round and merge of a well-known non-cryptographic hash: every input bit reaches every
// output bit, so a one-ulp difference in one pose changes the whole value.
constexpr std::uint64_t PRIME_1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t PRIME_2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t PRIME_4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t PRIME_5 = 0x27D4EB2F165667C5ull;

// Packs the bit patterns and not the values, so 0 and -0 give different words.
std::uint64_t Pair(float high, float low) {
    return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(high)) << 32) | std::bit_cast<std::uint32_t>(low);
}

}  // namespace

StateHash& StateHash::Install() {
    // The constructor makes the world's physics (if it is not there yet) before the world adopts this.
    World& world = World::Current();
    return *static_cast<StateHash*>(world.AdoptSystem(std::make_unique<StateHash>(world)));
}

StateHash::StateHash(World& owner) : world(owner), physics(PhysicsWorld::Get()), hash(PRIME_5) {}

// Rotating and multiplying the old value makes the result depend on the order of the words, not
// only on which words came.
void StateHash::Fold(std::uint64_t word) {
    hash ^= std::rotl(word * PRIME_2, 31) * PRIME_1;
    hash = std::rotl(hash, 27) * PRIME_1 + PRIME_4;
}

// Eleven bytes fold as three words: the count, the first 8 bytes, and the last 3 padded with
// zeros. The count keeps apart inputs that differ only in trailing zeros.
void StateHash::FoldBytes(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    Fold(count);
    for (; count >= 8; p += 8, count -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        Fold(word);
    }
    if (count > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, count);
        Fold(word);
    }
}

void StateHash::Rescan() {
    units.clear();
    structures.clear();
    world.ForEachComponent([&](Component* c) {
        if (auto* unit = dynamic_cast<VehicleUnit*>(c)) units.emplace_back(unit);
        else if (auto* structure = dynamic_cast<VoxelStructure*>(c)) structures.emplace_back(structure);
    });
    scannedAttachments = world.ComponentsAttached();
}

void StateHash::FixedStep(float) {
    Fold(++stepCount);

    const int bodies = physics.BodyCount();
    Fold(static_cast<std::uint64_t>(bodies));
    for (int i = 0; i < bodies; ++i) {
        const PhysicsWorld::BodyPose pose = physics.BodyPoseAt(i);
        Fold(Pair(pose.position.x, pose.position.y));
        Fold(Pair(pose.position.z, pose.rotation.x));
        Fold(Pair(pose.rotation.y, pose.rotation.z));
        Fold(std::bit_cast<std::uint32_t>(pose.rotation.w));
    }

    // A scan walks the world's components, so it is repeated only after an attachment; a removal
    // needs none, as an empty Ref is skipped below.
    if (world.ComponentsAttached() != scannedAttachments) Rescan();
    for (const Ref<VehicleUnit>& ref : units)
        if (const VehicleUnit* unit = ref.Get()) Fold(std::bit_cast<std::uint32_t>(unit->currentHP));
    for (const Ref<VoxelStructure>& ref : structures) {
        VoxelStructure* structure = ref.Get();
        if (!structure || !structure->HasData()) continue;
        // The jobs behind this handle have to finish before the states are read.
        structure->ReadDependency().Complete();
        FoldBytes(structure->n_States.data(), static_cast<std::size_t>(structure->VoxelCount()) * sizeof(bool));
    }

    // An interval of 50 keeps steps 50, 100 and so on; 0 keeps none, and the check comes first to
    // avoid a modulo by zero.
    if (interval > 0 && stepCount % static_cast<std::uint64_t>(interval) == 0) kept.push_back({stepCount, hash});
}

void StateHash::KeepEvery(int every, std::size_t expectedSamples) {
    interval = every;
    kept.reserve(expectedSamples);
}

std::string StateHash::ToHex(std::uint64_t value) {
    // Sixteen hex digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace zemba
