// The tutorials' message banner: one per garage, reached through instance(). Show sets the text and
// fades the banner in; Hide fades it out.
#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class CanvasVisibilityController;
class RichTextLabel;

class TutorialMessageManager : public MonoSingleton<TutorialMessageManager> {
public:
    Ref<RichTextLabel> messageLabel;  // authored

    void Show(std::string_view message);
    void Hide();
    bool IsShown() const;  // faded in or fading in

    void Awake() override;

private:
    CanvasVisibilityController* visibility = nullptr;  // on this object
};

}  // namespace zemba
