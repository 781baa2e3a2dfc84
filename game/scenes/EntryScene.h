// Build index 0: the entry scene. Its handler fixes the frame settings and moves on to the garage
// through the kept-alive loading screen. It also carries the kept-alive analytics, remote
// configuration and ads objects.
#pragma once

namespace zemba {

void BuildEntryScene();

}  // namespace zemba
