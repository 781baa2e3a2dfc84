// The UI test scene: every kind of UI drawing on one screen (rich text with an inline sprite, a radial
// fill, a panel at half alpha through its canvas group, a button, a health bar, the joystick's pieces
// and the atlas icons) over the ambiance's sky.
#pragma once

namespace zemba {

void BuildUiTestScene();

}  // namespace zemba
