/*
 * Draws one setting's state and passes clicks on to PlayerSettings. A click doesn't redraw
 * directly: Set raises ChangedEvent, and OnSettingChanged then draws the new state, the same path
 * a change made elsewhere takes.
 */
#include "game/menu/SettingToggle.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"

namespace zemba {

void SettingToggle::Awake() {
    ShowState();
    if (Button* b = button.Get()) clickListener = b->onClick.Add([this] { Toggle(); });
    changedListener = PlayerSettings::ChangedEvent().Add(this, &SettingToggle::OnSettingChanged);
}

void SettingToggle::Toggle() { PlayerSettings::Toggle(setting); }

void SettingToggle::OnSettingChanged(PlayerSetting changed) {
    if (changed == setting) ShowState();
}

void SettingToggle::ShowState() {
    const bool on = isOn();
    if (Image* i = image.Get()) i->SetSprite(on ? onSprite : offSprite);
    if (RichTextLabel* l = label.Get()) {
        l->SetText(on ? onText : offText);
        l->SetColor(on ? onTextColor : offTextColor);
    }
}

void SettingToggle::OnDestroy() {
    if (Button* b = button.Get()) b->onClick.Remove(clickListener);
    // The event is static and outlives this component, so a handler left in it would call a
    // destroyed object.
    PlayerSettings::ChangedEvent().Remove(changedListener);
}

}  // namespace zemba
