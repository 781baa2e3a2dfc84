// The UI test scene: every kind of UI drawing on one screen (rich text with an inline sprite, a radial
// fill, a panel at half alpha through its canvas group, a button, a health bar, the joystick's pieces
// and the atlas icons) over the ambiance's sky.
#pragma once

namespace zemba {

void BuildUiTestScene();
// A camera over an empty world with the ambiance, so a UI sits on the sky gradient.
void BuildSkyBackdrop();

}  // namespace zemba
