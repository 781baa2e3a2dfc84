// On a button: back to the garage. Asks for an interstitial advertisement and loads the garage at once,
// without the loading screen; the load does not wait for the advertisement.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class Button;

class HomeButtonController : public Component {
public:
    static constexpr int GARAGE_BUILD_INDEX = 1;

    void Awake() override;
    void OnDestroy() override;
    void GoHome();

private:
    Ref<Button> button;  // on the same object
};

}  // namespace zemba
