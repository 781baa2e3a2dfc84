/*
 * Each click flips the audio listener's volume between 0 and 1, then picks the sprite from that
 * same volume. The button keeps no flag of its own, so a volume of 0.4 counts as on and goes to 0,
 * and the next click gives 1.
 */
#include "game/menu/MuteButtonController.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace zemba {

void MuteButtonController::Awake() {
    ShowState();
    if (Button* b = button.Get()) clickListener = b->onClick.Add([this] { Toggle(); });
}

void MuteButtonController::Toggle() {
    AudioListener::SetVolume(AudioListener::volume() > 0.0f ? 0.0f : 1.0f);
    ShowState();
}

void MuteButtonController::ShowState() {
    if (Image* i = image.Get()) i->SetSprite(AudioListener::volume() > 0.0f ? onSprite : offSprite);
}

void MuteButtonController::OnDestroy() {
    if (Button* b = button.Get()) b->onClick.Remove(clickListener);
}

}  // namespace zemba
