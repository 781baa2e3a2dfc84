/*
 * Builds content paths, reading the environment on every call; a variable set to empty counts as
 * unset.
 */
#include "engine/core/Content.h"

#include <cstdlib>

namespace zemba {

std::string Content::Root() {
    if (const char* env = std::getenv("ZEMBA_CONTENT_DIR"); env && *env) return env;
    return ZEMBA_BUILT_CONTENT_DIR;
}

std::string Content::Path(std::string_view relative) { return Root() + "/" + std::string(relative); }

}  // namespace zemba
