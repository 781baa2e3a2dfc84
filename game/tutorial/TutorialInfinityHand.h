// The arena's drag hint: shown from the start of a battle until the player first steers. Touches
// before the level starts (the countdown) leave it up; the first drag after it hides it for good.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"

namespace zemba {

class TutorialInfinityHand : public Component {
public:
    void Start() override;
    void OnDestroy() override { Unsubscribe(); }

private:
    void OnTouchContinue(InputManager::TouchData touch);
    void Unsubscribe();

    Ref<InputManager> input;
    ListenerId touchListener = 0;
};

}  // namespace zemba
