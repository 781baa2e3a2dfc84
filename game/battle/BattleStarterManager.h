// The countdown that opens a battle: three images slide in one over the other (at 0.5, 1.25 and 2 s
// of game time), then they shrink away as the go image flashes, and at 2.75 s the level starts
// (GameManager::StartGame). The arena set-up starts it once every car is in play.
#pragma once

#include <array>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class BattleStarterManager : public MonoSingleton<BattleStarterManager> {
public:
    static constexpr float FIRST_IMAGE_DELAY = 0.5f;  // seconds of game time
    static constexpr float SLIDE_DURATION = 0.25f;
    static constexpr float IMAGE_HOLD = 0.75f;
    static constexpr float SLIDE_START_SCALE = 0.25f;
    static constexpr float GO_START_SCALE = 0.5f;
    static constexpr float GO_GROW = 2.0f;
    static constexpr float GO_FADE_IN = 0.25f;
    static constexpr float GO_FADE_OUT = 0.5f;
    static constexpr float GO_FADE_OUT_DELAY = 1.0f;

    // ---- authored ----
    Ref<Image> oneImage;
    Ref<Image> twoImage;
    Ref<Image> threeImage;
    Ref<Image> goImage;

    // Starts the countdown; the level starts when it ends.
    void Initialize();
    bool IsCountingDown() const;

    // Puts the images off screen: the first and third beyond the left edge, the second beyond the
    // right, the go image transparent (as a whole, through its canvas group when it has one, so its
    // label fades with it).
    void Awake() override;

private:
    Routine BattleStartRoutine();
    std::array<Ref<Image>, 3> SlideImages() const;

    RoutineHandle countdown;
};

}  // namespace zemba
