// Position, rotation and scale of a scene object relative to its parent, and its ordered children.
// Conventions: x right, y up, z forward; a positive yaw about +y turns +z toward +x. World values are
// cached and recomputed lazily after a change anywhere above.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace zemba {

enum class Space { Self, World };

class Transform final : public Component {
public:
    Transform() = default;

    // ---- hierarchy ----
    Transform* parent() const { return parentTransform; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const { return children.at(static_cast<std::size_t>(index)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    Transform* Find(std::string_view childName) const;  // direct child by name

    // ---- local pose ----
    glm::vec3 localPosition() const { return localPos; }
    glm::quat localRotation() const { return localRot; }
    glm::vec3 localScale() const { return localScl; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    void SetLocalPositionAndRotation(glm::vec3 p, glm::quat q);

    // ---- world pose ----
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat q);
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const;  // rotation only
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;
    glm::vec3 TransformVector(glm::vec3 v) const;  // rotation and scale
    glm::vec3 InverseTransformVector(glm::vec3 v) const;

    void Translate(glm::vec3 delta, Space space = Space::Self);
    void Rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});

    // Bumped by every change of any transform's pose or parent, in any world. Systems that mirror
    // transforms (physics) compare it to skip a resync when nothing has moved.
    static std::uint64_t ChangeCount() { return changeCount; }
    // The change count at the latest change of this pose or parent, or of any transform above it: a
    // mirror that looked at every transform when the count was n can pass over this one while
    // LastChange() <= n.
    std::uint64_t LastChange() const;

private:
    friend class World;
    friend class GameObject;
    void MarkDirty();
    void Refresh() const;

    static inline std::uint64_t changeCount = 0;

    Transform* parentTransform = nullptr;
    std::uint64_t changedAt = 0;  // this transform's own changes; see LastChange
    std::vector<Transform*> children;
    glm::vec3 localPos{0.0f};
    glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScl{1.0f};

    mutable bool dirty = true;  // invariant: a dirty transform has only dirty descendants
    mutable glm::mat4 world{1.0f};
    mutable glm::quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace zemba
