// Cameras as data: the projection every world-to-screen conversion of the game goes through, and the
// matrices a GL back end draws with. Nothing here touches a GPU.
//
// Conventions (fixed; the game's placement maths relies on them):
//   - A camera looks along its transform's +z, with +x to the right and +y up. Its scale is ignored.
//   - View space: the camera at the origin, x right, y up, z forward (depth = view z, positive ahead).
//     This is a left-handed frame, the same handedness as the world (x right, y up, z forward).
//   - Clip space is OpenGL's: projectionMatrix() maps view depth near..far to NDC z -1..1, NDC x right,
//     y up; w = view z for perspective. No mirroring happens, so a triangle keeps its on-screen winding:
//     with the game's outward-clockwise voxel faces the GL back end sets glFrontFace(GL_CW).
//   - Screen space: pixels of Screen::width() x Screen::height(), origin bottom-left, y up.
//     WorldToScreenPoint returns (x px, y px, view depth); a point behind the camera gets a negative z
//     and x, y mirrored through the screen centre (the raw projection; callers test z).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Ray.h"

namespace zemba {

class Camera : public Clonable<Camera> {
public:
    // ---- authored ----
    float fieldOfView = 60.0f;  // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;  // view depth, world units
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, world units (orthographic)
    // Stands for the "main camera" tag: Camera::main() falls back to the first enabled camera marked so.
    bool isMainCamera = false;

    // The camera the game converts with: the slot set by SetMain if that camera is alive and enabled,
    // else the first camera marked isMainCamera among the enabled ones (in the order they were enabled),
    // else null.
    static Camera* main();
    static void SetMain(Camera* camera);  // null clears the slot

    // Screen size in pixels (the whole screen; cameras have no sub-viewport).
    static float pixelWidth();
    static float pixelHeight();
    float aspect() const;  // width / height

    glm::mat4 worldToCameraMatrix() const;  // view matrix
    glm::mat4 cameraToWorldMatrix() const;
    glm::mat4 projectionMatrix() const;     // see the clip-space convention above
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;  // (0..1, 0..1, depth)
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;    // (x px, y px, depth)
    // screen.z is the view depth of the wanted point (world units in front of the camera).
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ScreenToWorldPoint(float x, float y, float depth) const { return ScreenToWorldPoint({x, y, depth}); }
    // From the near plane through the pixel, unit direction.
    Ray ScreenPointToRay(float x, float y) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // View-space point of a screen point at view depth `depth`.
    glm::vec3 ScreenToView(float x, float y, float depth) const;
};

}  // namespace zemba
