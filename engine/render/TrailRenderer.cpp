/*
 * Keeps a trail's points in a fixed ring buffer: head is the oldest, and count points follow it,
 * wrapping at the end. LateUpdate first drops expired points, even while not emitting, so a
 * stopped trail still fades, then may lay one through AddPosition. That also records lastLaid,
 * which outlives the point itself, so an object at rest is still measured against it after the
 * trail has emptied.
 */
#include "engine/render/TrailRenderer.h"

#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zemba {
namespace {
// Runs before the ring is sized, so the ring holds at least one slot and the modulo arithmetic on
// its size cannot divide by zero.
int Capacity(int requested) {
    if (requested < 1) {
        Debug::LogWarning("TrailRenderer: max positions " + std::to_string(requested) + " is below 1; using 1.");
        return 1;
    }
    return requested;
}
}  // namespace

TrailRenderer::TrailRenderer(int maxPositions) : ring(static_cast<std::size_t>(Capacity(maxPositions))) {}

TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Clonable<TrailRenderer>(other), TrailRendererSettings(other), ring(other.ring.size()) {}

const TrailRenderer::Point& TrailRenderer::At(int index) const {
    ZEMBA_ASSERT(index >= 0 && index < count, "trail point index out of range");
    const int n = static_cast<int>(ring.size());
    const int i = index >= 0 && index < count ? index : 0;
    // With 4 slots and head at 3, index 2 is slot (3 + 2) % 4 = 1.
    return ring[static_cast<std::size_t>((head + i) % n)];
}

glm::vec3 TrailRenderer::GetPosition(int index) const { return count > 0 ? At(index).position : glm::vec3(0.0f); }

float TrailRenderer::GetPointAge(int index) const { return count > 0 ? Time::time() - At(index).birth : 0.0f; }

void TrailRenderer::Clear() {
    head = 0;
    count = 0;
    hasLast = false;
}

void TrailRenderer::AddPosition(glm::vec3 worldPosition) {
    const int n = static_cast<int>(ring.size());
    if (count == n) {  // full: the oldest point gives way
        head = (head + 1) % n;
        --count;
    }
    ring[static_cast<std::size_t>((head + count) % n)] = Point{worldPosition, Time::time()};
    ++count;
    hasLast = true;
    lastLaid = worldPosition;
}

void TrailRenderer::Expire(float now) {
    const int n = static_cast<int>(ring.size());
    while (count > 0 && now - ring[static_cast<std::size_t>(head)].birth >= time) {
        head = (head + 1) % n;
        --count;
    }
}

void TrailRenderer::LateUpdate() {
    Expire(Time::time());
    if (!emitting) return;
    const glm::vec3 p = transform().position();
    if (!hasLast) {
        AddPosition(p);
        return;
    }
    const float d = glm::distance(p, lastLaid);
    // The d > 0 test matters when minVertexDistance is 0: a motionless object would otherwise add
    // a point each frame.
    if (d > 0.0f && d >= minVertexDistance) AddPosition(p);
}

}  // namespace zemba
