// The sound switch in the garage's corner: a click mutes every sound (the music has its own switch) if
// any was heard, else turns the sound full on, and the button shows the matching sprite. It is the
// player's sound setting, so the choice is kept for the next run.
#pragma once

#include "game/menu/SettingToggle.h"

namespace zemba {

class MuteButtonController final : public SettingToggle {
public:
    MuteButtonController() { setting = PlayerSetting::Sound; }
};

}  // namespace zemba
