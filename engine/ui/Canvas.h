// Canvases: the roots of UI trees. A screen-space canvas covers the screen in pixels, drawn over the
// scene; a world-space canvas is a rect inside a 3D object (a health bar above a car) whose Transform
// places it in the world like any other object. Canvases sort by sortingOrder (higher on top); all
// screen-space canvases lie above all world-space ones.
//
// The layout pass keeps each screen-space root sized to the screen and lays out the active layout
// groups. Each root canvas runs it for its own tree in its LateUpdate; ForceUpdateCanvases runs it for
// all of them at once, and the UI event system calls that before every hit test, as a drawing back end
// must before it reads the layout (so changes made late in the frame are seen). A canvas nested under
// another belongs to its root: it is laid out as an ordinary rect.
// Canvases, graphics, buttons and layout groups add a RectTransform to their object if it has none.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Clonable<Canvas> {
public:
    explicit Canvas(RenderMode mode = RenderMode::ScreenSpaceOverlay) : mode(mode) {}
    Canvas(const Canvas& other);

    RenderMode renderMode() const { return mode; }
    void SetRenderMode(RenderMode value);
    // Screen pixels per canvas unit (screen space); the root rect is the screen size divided by it.
    float scaleFactor() const { return scale; }
    void SetScaleFactor(float value);  // values not above 0 are refused with a warning
    int sortingOrder = 0;
    // The camera a world-space canvas is seen through for hit tests and screen corners; none = the
    // main camera.
    Ref<Camera> worldCamera;
    Camera* eventCamera() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform& rectTransform() const;

    // Every enabled canvas, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void SyncToScreen();

    RenderMode mode;
    float scale = 1.0f;
};

}  // namespace zemba
