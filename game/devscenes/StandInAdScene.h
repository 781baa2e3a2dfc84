// The stand-in ad screen showing a rewarded ad over the sky, for its screenshot.
#pragma once

namespace zemba {

void BuildStandInAdScene();

}  // namespace zemba
