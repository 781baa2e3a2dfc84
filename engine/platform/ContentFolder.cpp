/*
 * Resolves content paths afresh on each call: a non-empty SetRoot folder wins, then a non-empty
 * ZEMBA_CONTENT_DIR, then the default compiled in.
 */
#include "engine/platform/ContentFolder.h"

#include <cstdlib>

#ifndef ZEMBA_DEFAULT_CONTENT_DIR
#define ZEMBA_DEFAULT_CONTENT_DIR "content"
#endif

namespace zemba {
namespace {
std::filesystem::path g_override;
}

std::filesystem::path ContentFolder::Root() {
    if (!g_override.empty()) return g_override;
    if (const char* env = std::getenv("ZEMBA_CONTENT_DIR"); env && *env) return env;
    return ZEMBA_DEFAULT_CONTENT_DIR;
}

// An absolute argument replaces the root, as the path operator does.
std::filesystem::path ContentFolder::Path(std::string_view relative) { return Root() / relative; }

void ContentFolder::SetRoot(std::filesystem::path root) { g_override = std::move(root); }

}  // namespace zemba
