// The click of a button: the audio source on this object, silent until the UI button beside it is
// clicked, then played from the start on every click. Clicks are hooked three frames after the scene
// starts, so buttons pressed by the scene's own set-up stay quiet.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zemba {

class AudioSource;
class Button;

class ButtonSound : public Component {
public:
    static constexpr int HOOK_DELAY_FRAMES = 3;

    void Awake() override;
    void Start() override { StartRoutine(HookClicks()); }
    void OnDestroy() override;

private:
    Routine HookClicks();
    AudioSource* fxSource = nullptr;  // on this object
    Ref<Button> button;
    ListenerId clickListener = 0;
};

}  // namespace zemba
