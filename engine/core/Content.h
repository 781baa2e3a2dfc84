// Where authored content lives. The root is $ZEMBA_CONTENT_DIR when set, else the content/ folder of
// the source tree the game was built from. Content is read-only at run time.
#pragma once

#include <string>
#include <string_view>

namespace zemba {

class Content {
public:
    static std::string Root();
    static std::string Path(std::string_view relative);  // Root() + "/" + relative
};

}  // namespace zemba
