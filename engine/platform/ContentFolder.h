// Where authored content (shaders, fonts, sprites, sounds, scenes) is read from: the folder named by
// the ZEMBA_CONTENT_DIR environment variable, else the source tree's content/ as the build knew it.
#pragma once

#include <filesystem>
#include <string_view>

namespace zemba {

class ContentFolder {
public:
    static std::filesystem::path Root();
    static std::filesystem::path Path(std::string_view relative);  // Root() / relative
    static void SetRoot(std::filesystem::path root);  // tests and tools; empty = back to the default
};

}  // namespace zemba
