/*
 * Joins a scene object's stored letters with a prefix to form its key, and draws new letters whose
 * key is not yet in use.
 */
#include "game/framework/PersistentIdentifier.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/random/Random.h"

namespace zemba {
namespace {
std::string WithPrefix(PersistentIdentifier::PrependType type, const std::string& id) {
    switch (type) {
        case PersistentIdentifier::PrependType::CumulativeStageCount: return "0_" + id;
        // The key follows the active scene, so the same letters give different keys in differently
        // named scenes.
        case PersistentIdentifier::PrependType::SceneName: return SceneManager::GetActiveScene().name + "_" + id;
        default: return id;
    }
}
}  // namespace

std::string PersistentIdentifier::GetIdentifier() const { return WithPrefix(prependType, identifier); }

std::string PersistentIdentifier::GenerateUnique(const std::vector<std::string>& taken, PrependType type, RandomStream& random) {
    const int alphabet = static_cast<int>(std::strlen(validIdentifierChars));
    for (;;) {
        std::string id(idLength, 'a');
        for (char& ch : id) ch = validIdentifierChars[random.Range(0, alphabet)];
        // The entries of taken are full keys, so the candidate is compared with its prefix but
        // returned without it, since GetIdentifier adds the prefix on reading.
        if (std::find(taken.begin(), taken.end(), WithPrefix(type, id)) == taken.end()) return id;
    }
}

}  // namespace zemba
