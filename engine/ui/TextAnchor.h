// Nine-way alignment inside a rect: of a label's text, and of a layout group's children.
#pragma once

namespace zemba {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

}  // namespace zemba
