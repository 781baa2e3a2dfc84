/*
 * Keeps full mesh copies in one process-wide map keyed by the original's address, each owned by
 * the map until replaced or forgotten.
 */
#include "engine/render/MeshStaging.h"

#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"

namespace zemba {
namespace {
std::unordered_map<const Mesh*, std::unique_ptr<Mesh>>& Copies() {
    static std::unordered_map<const Mesh*, std::unique_ptr<Mesh>> c;
    return c;
}
}  // namespace

// Retaining the same mesh again frees the earlier copy, so pointers from Find go stale.
void MeshStaging::Retain(const Mesh& mesh) { Copies()[&mesh] = std::make_unique<Mesh>(mesh); }
const Mesh* MeshStaging::Find(const Mesh* mesh) {
    auto it = Copies().find(mesh);
    return it == Copies().end() ? nullptr : it->second.get();
}
void MeshStaging::Forget(const Mesh* mesh) { Copies().erase(mesh); }

}  // namespace zemba
