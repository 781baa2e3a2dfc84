/*
 * Plays the object's audio source on button clicks: Awake silences it, HookClicks subscribes after
 * a short wait, and OnDestroy removes the listener.
 */
#include "game/menu/ButtonSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace zemba {

void ButtonSound::Awake() {
    fxSource = GetComponent<AudioSource>();
    if (!fxSource) return;
    fxSource->playOnAwake = false;
    fxSource->Stop();
}

Routine ButtonSound::HookClicks() {
    for (int i = 0; i < HOOK_DELAY_FRAMES; ++i) co_await NextFrame{};
    button = GetComponent<Button>();
    if (Button* b = button.Get()) clickListener = b->onClick.Add([this] {
        if (fxSource) fxSource->Play();
    });
}

void ButtonSound::OnDestroy() {
    // If the object goes before the hook is made, button is still empty and nothing is removed.
    if (Button* b = button.Get()) b->onClick.Remove(clickListener);
}

}  // namespace zemba
