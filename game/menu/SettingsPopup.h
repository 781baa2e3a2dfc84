// The settings card as a popup: its open button shows the card, its close button hides it. As the
// arena's pause overlay it also holds the game while the card is up (the player's own pause,
// PauseSource::Player): no physics, no game time, until the player closes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zemba {

class Button;
class GameObject;

class SettingsPopup : public Component {
public:
    // ---- authored ----
    bool pausesGame = false;
    Ref<GameObject> panel;  // what is shown while open; built hidden
    Ref<Button> openButton, closeButton;

    void Open();
    void Close();
    bool isOpen() const;

    void Awake() override;
    // A popup that goes while it holds the game lets the game go on.
    void OnDestroy() override;

private:
    void HoldGame(bool hold);
    bool holding = false;
    ListenerId openListener = 0, closeListener = 0;
};

}  // namespace zemba
