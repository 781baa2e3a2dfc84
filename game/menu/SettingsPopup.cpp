/*
 * Shows and hides a panel from two buttons and, if so authored, pauses the world while it is up.
 * Open, Close and OnDestroy go through HoldGame, which remembers whether this popup holds the
 * pause.
 */
#include "game/menu/SettingsPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace zemba {

void SettingsPopup::Awake() {
    if (Button* b = openButton.Get()) openListener = b->onClick.Add([this] { Open(); });
    if (Button* b = closeButton.Get()) closeListener = b->onClick.Add([this] { Close(); });
}

void SettingsPopup::Open() {
    if (GameObject* p = panel.Get()) p->SetActive(true);
    HoldGame(pausesGame);
}

void SettingsPopup::Close() {
    if (GameObject* p = panel.Get()) p->SetActive(false);
    HoldGame(false);
}

bool SettingsPopup::isOpen() const {
    const GameObject* p = panel.Get();
    return p && p->activeSelf();
}

void SettingsPopup::HoldGame(bool hold) {
    // Only a change reaches the world. With pausesGame false, Open and Close both ask for false,
    // so this popup never touches the player's pause.
    if (hold == holding) return;
    holding = hold;
    World::Current().SetPaused(PauseSource::Player, hold);
}

void SettingsPopup::OnDestroy() {
    if (Button* b = openButton.Get()) b->onClick.Remove(openListener);
    if (Button* b = closeButton.Get()) b->onClick.Remove(closeListener);
    HoldGame(false);
}

}  // namespace zemba
