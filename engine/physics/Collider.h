// Colliders: box, sphere and convex mesh. A solid collider joins the nearest enabled rigid body at or
// above its object as one part of that body's compound shape; a trigger, or a collider with no body
// above it, is an object of its own (bodiless colliders are static and follow their transform).
// A collider's size comes from its own dimensions times the scale of its transform; changing either,
// switching the collider on or off (its object's activation or its enabled flag) at run time is
// cheap and takes effect at the next step or query; a new layer is seen from the next step. A
// collider on an inactive object is out of the world.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace zemba {

class Rigidbody;

namespace physics_detail {
struct ColliderRecord;
}

// Friction and bounciness of a surface. Two touching surfaces combine their values with the mode of
// higher priority (Maximum > Multiply > Minimum > Average). The simulation has one friction per
// contact, the combined dynamic friction; staticFriction is kept for authors and future use.
struct PhysicsMaterial {
    enum class Combine : std::uint8_t { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;  // 0..1
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;

    static float CombineValues(float a, Combine modeA, float b, Combine modeB);
};

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
};

class Collider : public Component {
public:
    enum class Kind : std::uint8_t { Box, Sphere, ConvexMesh };

    Collider(const Collider& other);
    ~Collider() override;

    Kind kind() const { return shapeKind; }
    bool isTrigger() const { return trigger; }
    void SetTrigger(bool value);
    const PhysicsMaterial& material() const { return physicsMaterial; }
    void SetMaterial(const PhysicsMaterial& value);

    // The body this collider is part of (or reports to, for a trigger); null when bodiless or out of
    // the world.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the collider as it is now.
    Bounds bounds() const;
    // The point of the collider nearest to worldPoint (the point itself when inside).
    glm::vec3 ClosestPoint(glm::vec3 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- used by the physics world ----
    physics_detail::ColliderRecord* record() const { return colliderRecord; }  // null while out of the world
    void SetRecord(physics_detail::ColliderRecord* r) { colliderRecord = r; }
    physics_detail::ColliderRecord* parkedRecord() const { return parked; }  // kept while switched off
    void SetParkedRecord(physics_detail::ColliderRecord* r) { parked = r; }
    std::uint32_t shapeVersion() const { return version; }

protected:
    Collider() = default;
    void SetKind(Kind kind) { shapeKind = kind; }
    void ShapeChanged();  // dimensions changed: rebuild at the next sync

private:
    Kind shapeKind = Kind::Box;
    bool trigger = false;
    PhysicsMaterial physicsMaterial;
    std::uint32_t version = 1;
    physics_detail::ColliderRecord* colliderRecord = nullptr;
    physics_detail::ColliderRecord* parked = nullptr;
};

class BoxCollider final : public Clonable<BoxCollider, Collider> {
public:
    BoxCollider();
    glm::vec3 center() const { return centerValue; }  // local to the object
    glm::vec3 size() const { return sizeValue; }      // local, before the transform's scale
    void SetCenter(glm::vec3 value);
    void SetSize(glm::vec3 value);  // negative components are taken as their magnitude

private:
    glm::vec3 centerValue{0.0f};
    glm::vec3 sizeValue{1.0f};
};

class SphereCollider final : public Clonable<SphereCollider, Collider> {
public:
    SphereCollider();
    glm::vec3 center() const { return centerValue; }
    float radius() const { return radiusValue; }  // scaled by the largest axis of the transform's scale
    void SetCenter(glm::vec3 value);
    void SetRadius(float value);

private:
    glm::vec3 centerValue{0.0f};
    float radiusValue = 0.5f;
};

// A convex hull around a mesh's vertices (object space). Assigning vertices again recomputes it in
// place; points that are not finite are left out; fewer than four points, or points that span no
// volume, give no shape (the collider then takes no part, without an error).
class MeshCollider final : public Clonable<MeshCollider, Collider> {
public:
    MeshCollider();
    void SetMesh(std::span<const glm::vec3> vertices);
    const std::vector<glm::vec3>& vertices() const { return points; }

private:
    std::vector<glm::vec3> points;
};

}  // namespace zemba
