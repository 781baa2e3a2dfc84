// The version this build was made from, baked in at build time (cmake/BuildVersion.cmake): what a
// replay file is checked against, as a replay only plays back on the code that recorded it.
#pragma once

namespace zemba {

const char* BuildVersion();

}  // namespace zemba
