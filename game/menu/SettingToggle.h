// A switch for one of the player's settings on a UI button: a click turns the setting off if it is on,
// else on, and the button shows which, by a sprite on `image` and a text on `label` (either may be
// left out). Every switch of the same setting shows a change wherever it was made.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/menu/PlayerSettings.h"

namespace zemba {

class Button;
class Image;
class RichTextLabel;

class SettingToggle : public Component {
public:
    // ---- authored ----
    PlayerSetting setting = PlayerSetting::Sound;
    std::string onSprite, offSprite;
    Ref<Image> image;
    std::string onText = "On", offText = "Off";
    glm::vec4 onTextColor{1.0f}, offTextColor{1.0f};
    Ref<RichTextLabel> label;
    Ref<Button> button;

    void Toggle();
    bool isOn() const { return PlayerSettings::IsOn(setting); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSettingChanged(PlayerSetting changed);
    void ShowState();
    ListenerId clickListener = 0, changedListener = 0;
};

}  // namespace zemba
