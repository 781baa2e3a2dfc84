// The speed gauge: a needle that sweeps from 90 degrees at rest to -90 at the car's full-scale speed
// (its ramming generator's speedUpperLimit) and a km/h read-out, both smoothed.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/Blendable.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {

class EnginePowerDisplayer : public MonoSingleton<EnginePowerDisplayer> {
public:
    static constexpr float REST_ANGLE = 90.0f;   // degrees, counter-clockwise on screen
    static constexpr float SWEEP = 180.0f;       // degrees from rest to full scale
    static constexpr float KMH_PER_MS = 3.6f;

    // ---- authored ----
    Ref<RectTransform> needleRect;
    Ref<RichTextLabel> speedText;
    BlendableFloat angleBlendable;  // degrees; its smoothing is authored
    BlendableFloat speedBlendable;  // metres per second; its smoothing is authored

    // Shows `playerVehicle` from now on (called by the arena set-up).
    void Initialize(VehicleController* playerVehicle);

    // The needle's angle at `speed` for a full-scale speed `speedUpperLimit`; at rest with no limit.
    static float NeedleAngle(float speed, float speedUpperLimit);
    // The read-out of a speed in metres per second: km/h truncated toward zero.
    static int ReadOut(float speed);

    void Update() override;

private:
    Ref<VehicleController> playerVehicle;
    Ref<CollisionDamageGenerator> playerGenerator;
    int shownReadOut = -1;
};

}  // namespace zemba
