// A duel arena's trigger of the meteor shower: `delay` seconds of game time after the level starts it
// asks the scene's MeteorManager to begin (which waits by itself while the player's car or its
// opponent is out of play).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zemba {

class GameManager;

class MeteorShowerTrigger : public Component {
public:
    float delay = 4.0f;  // authored

    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();
    Routine Fire();

    Ref<GameManager> game;  // whose event we listen to
};

}  // namespace zemba
