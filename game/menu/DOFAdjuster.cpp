/*
 * Drives the volume's depth of field with two eased values: a focal length chosen by the panel
 * switch, and a focus distance that follows the gap between cam and focusPoint. Awake snaps both,
 * so the scene does not open with a focus pull.
 */
#include "game/menu/DOFAdjuster.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/Volume.h"

namespace zemba {

void DOFAdjuster::Awake() {
    volume = GetComponent<Volume>();
    focalLength.Snap(START_FOCAL_LENGTH);
    focusDistance.Snap(TargetFocusDistance());
}

void DOFAdjuster::Start() {
    subscription.Subscribe([this](MainCanvasType type) { OnCanvasSwitched(type); });
}

float DOFAdjuster::TargetFocusDistance() const {
    const Transform* c = cam.Get();
    const Transform* f = focusPoint.Get();
    // Without both ends the current value stands, so the focus holds still.
    if (!c || !f) return focusDistance.currentValue;
    return glm::distance(c->position(), f->position());
}

void DOFAdjuster::OnCanvasSwitched(MainCanvasType type) {
    focalLength.targetValue = type == MainCanvasType::Turret ? TURRET_FOCAL_LENGTH : PANEL_FOCAL_LENGTH;
}

void DOFAdjuster::Update() {
    focalLength.Blend();
    focusDistance.Blend();
    if (DepthOfField* dof = volume ? volume->profile.TryGet<DepthOfField>() : nullptr) {
        dof->focalLength.Override(focalLength.currentValue);
        dof->focusDistance.Override(focusDistance.currentValue);
    }
    // Measured after the blend, so a moved camera counts from the next frame.
    focusDistance.targetValue = TargetFocusDistance();
}

}  // namespace zemba
