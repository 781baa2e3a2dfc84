// Marks what the orbit camera follows: at its start of play it hands itself to the camera.
#pragma once

#include "engine/core/Component.h"

namespace zemba {

class OrbitCamTarget : public Clonable<OrbitCamTarget> {
public:
    void Start() override;
};

}  // namespace zemba
