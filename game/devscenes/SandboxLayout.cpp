/*
 * Loads the sandbox's layout, then checks the floor's tile size, passing the resolved file name
 * along.
 */
#include "game/devscenes/SandboxLayout.h"

namespace zemba {

SandboxLayout SandboxLayout::Load(const std::string& path) {
    SandboxLayout layout = ContentLoader::Load<SandboxLayout>(path);
    ArenaBuilder::CheckTiles(layout.floor, ContentLoader::Resolve(path).string(), "floor.tileSize");
    return layout;
}

}  // namespace zemba
