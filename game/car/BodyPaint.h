// Paints a car body's painted groups (those drawn with "VoxelPaint") through their renderers' property
// blocks, once the mesh builder has made the group renderers, then rests.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace zemba {

class BodyPaint : public Component {
public:
    static constexpr const char* PAINT_MATERIAL = "VoxelPaint";
    glm::vec4 paint{1.0f};
    void LateUpdate() override;
};

}  // namespace zemba
