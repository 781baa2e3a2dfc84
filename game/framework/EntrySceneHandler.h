// The first scene's handler: fixes the frame-rate and sleep settings, then moves on to the next scene
// (the garage) through the loading screen. Kept alive across loads so its routine outlives the scene.
#pragma once

#include "game/framework/MonoSingleton.h"

namespace zemba {

class EntrySceneHandler : public MonoSingleton<EntrySceneHandler> {
public:
    static constexpr const char* initialLevelKey = "n_initialLevel";

    void Awake() override;
    void Start() override;

private:
    Routine Boot();
};

}  // namespace zemba
