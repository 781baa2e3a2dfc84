// Arena scenes with a script that brings on one moment of a battle, for screenshots and for the tests
// that need that moment: the victory screen (every opponent wrecked by the player's car a second
// after the level starts), the respawn offer (the player's car wrecked by an opponent a second after
// the start) and a meteor wave in the duel pit (the cars parked, the first wave as soon as the shower
// begins).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/scenes/ArenaScene.h"

namespace zemba {

enum class ArenaShot { Victory, Respawn, Meteors };

class ArenaShotScript : public Component {
public:
    static constexpr float STRIKE_DELAY = 1.0f;  // game seconds after the level starts

    ArenaShot shot = ArenaShot::Victory;

    void Start() override;

private:
    Routine Run();
};

void BuildArenaShotScene(const ArenaSceneEntry& arena, ArenaShot shot);

}  // namespace zemba
