/*
 * Chooses the main camera and converts points between world, view, viewport and pixel space.
 * Enabling and disabling maintain a shared list of cameras, which main() walks when the explicit
 * slot has no usable one. World points go out through the view and projection matrices; the way
 * back needs no matrix inverse, since ScreenToView undoes the projection at a known depth and
 * cameraToWorldMatrix does the rest.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zemba {
namespace {
// Enabled cameras in the order they were enabled; short, so a linear walk is fine.
std::vector<Camera*> g_enabled;
// Disabling a camera does not clear the slot, so it becomes main again as soon as it is
// re-enabled.
Ref<Camera> g_mainSlot;
}  // namespace

Camera* Camera::main() {
    if (Camera* c = g_mainSlot.Get(); c && c->isActiveAndEnabled()) return c;
    for (Camera* c : g_enabled)
        if (c->isMainCamera && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::SetMain(Camera* camera) { g_mainSlot = Ref<Camera>(camera); }

void Camera::OnEnable() {
    // The check keeps a camera from being listed twice and preserves its place in the order main()
    // searches.
    if (std::find(g_enabled.begin(), g_enabled.end(), this) == g_enabled.end()) g_enabled.push_back(this);
}
void Camera::OnDisable() { std::erase(g_enabled, this); }
// The list holds raw pointers, so a destroyed camera must leave it or main() would read freed
// memory.
void Camera::OnDestroy() {
    std::erase(g_enabled, this);
    if (g_mainSlot.Get() == this) g_mainSlot.Reset();
}

float Camera::pixelWidth() { return static_cast<float>(Screen::width()); }
float Camera::pixelHeight() { return static_cast<float>(Screen::height()); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

glm::mat4 Camera::cameraToWorldMatrix() const {
    glm::mat4 m = glm::mat4_cast(transform().rotation());
    m[3] = glm::vec4(transform().position(), 1.0f);
    return m;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Inverse of a rotation and a translation: transpose the rotation, rotate the translation back.
    glm::mat3 rt = glm::transpose(glm::mat3_cast(transform().rotation()));
    glm::mat4 m(rt);
    // An unrotated camera at (0, 0, -10) gets the translation (0, 0, 10), so the world origin lies
    // at view depth 10.
    m[3] = glm::vec4(-(rt * transform().position()), 1.0f);
    return m;
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        const float s = orthographicSize;
        // With size 5 and aspect 2 the view covers x -10..10 and y -5..5.
        return glm::orthoLH_NO(-s * a, s * a, -s, s, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    float w = orthographic ? 1.0f : clip.w;
    // A point in the camera's own plane has no projection; keep the result finite.
    if (std::fabs(w) < 1e-12f) w = w < 0.0f ? -1e-12f : 1e-12f;
    // NDC -1..1 becomes 0..1, while the third component is view depth rather than clip z, which
    // lets ScreenToWorldPoint take the result of WorldToScreenPoint back.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

glm::vec3 Camera::ScreenToView(float x, float y, float depth) const {
    const float nx = 2.0f * x / pixelWidth() - 1.0f;
    const float ny = 2.0f * y / pixelHeight() - 1.0f;
    const float a = aspect();
    if (orthographic) return {nx * orthographicSize * a, ny * orthographicSize, depth};
    // Half the view height at a depth is depth * t: at 60 degrees and depth 10 that is about 5.77.
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    return {nx * depth * t * a, ny * depth * t, depth};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return glm::vec3(cameraToWorldMatrix() * glm::vec4(ScreenToView(screen.x, screen.y, screen.z), 1.0f));
}

Ray Camera::ScreenPointToRay(float x, float y) const {
    const glm::mat4 toWorld = cameraToWorldMatrix();
    Ray ray;
    ray.origin = glm::vec3(toWorld * glm::vec4(ScreenToView(x, y, nearClipPlane), 1.0f));
    // A w of 0 leaves out the camera's translation, so the point at depth 1 acts as a direction.
    // Orthographic rays are all parallel to forward.
    ray.direction = orthographic ? transform().forward()
                                 : glm::normalize(glm::vec3(toWorld * glm::vec4(ScreenToView(x, y, 1.0f), 0.0f)));
    return ray;
}

}  // namespace zemba
