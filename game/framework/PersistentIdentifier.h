// A stable string for a scene object, used as its preference-store key (the buy buttons' bought flags).
// The ten letters are authored scene data; the prefix is decided when the key is read.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace zemba {

class RandomStream;

class PersistentIdentifier : public Component {
public:
    enum class PrependType { None = 0, CumulativeStageCount = 1, SceneName = 2 };

    static constexpr int idLength = 10;
    static constexpr const char* validIdentifierChars = "abcdefghijklmnopqrstuvwxyz";

    bool lockIdentifier = false;
    PrependType prependType = PrependType::None;
    std::string identifier;

    std::string GetIdentifier() const;
    bool IsIdentifierLocked() const { return lockIdentifier; }

    // An authoring action: the game itself never regenerates identifiers, so at run time this does
    // nothing. Scene tools call GenerateUnique directly.
    void GenerateRandomIdentifier() {}

    // Draws `idLength` letters until the result (with this component's prefix) is not among `taken`.
    static std::string GenerateUnique(const std::vector<std::string>& taken, PrependType prependType, RandomStream& random);
};

}  // namespace zemba
