// The sound switch: a click mutes everything (listener volume 0) if anything was heard, else turns the
// sound full on (1), and the button shows the matching sprite. Nothing is stored: a restart plays sound
// again.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zemba {

class Button;
class Image;

class MuteButtonController : public Component {
public:
    // ---- authored ----
    std::string onSprite, offSprite;
    Ref<Image> image;
    Ref<Button> button;

    void Toggle();

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowState();
    ListenerId clickListener = 0;
};

}  // namespace zemba
