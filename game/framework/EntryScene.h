// Build index 0: the entry scene. Its handler fixes the frame settings and moves on to the garage
// through the kept-alive loading screen.
#pragma once

namespace zemba {

void BuildEntryScene();

}  // namespace zemba
