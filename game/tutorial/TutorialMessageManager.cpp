/*
 * Puts a message into the authored label and leaves the fading to the CanvasVisibilityController
 * that Awake looks up on the same object; Show and Hide skip whichever of the two is missing.
 */
#include "game/tutorial/TutorialMessageManager.h"

#include <string>

#include "engine/ui/RichTextLabel.h"
#include "game/framework/CanvasVisibilityController.h"

namespace zemba {

void TutorialMessageManager::Awake() {
    MonoSingleton::Awake();
    visibility = GetComponent<CanvasVisibilityController>();
}

void TutorialMessageManager::Show(std::string_view message) {
    if (RichTextLabel* label = messageLabel.Get()) label->SetText(std::string(message));
    if (visibility) visibility->Show();
}

void TutorialMessageManager::Hide() {
    if (visibility) visibility->Hide();
}

// Compares the fade's target, not its present opacity, so the answer flips as soon as Hide is
// called.
bool TutorialMessageManager::IsShown() const { return visibility && visibility->target() > 0.5f; }

}  // namespace zemba
