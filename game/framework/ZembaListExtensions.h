// Random picks from lists with the shared generator.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/random/Random.h"

namespace zemba {

// Picks, removes or reorders vector elements by index drawn from Random::Range, whose upper bound
// must be exclusive for the size to be passed as it is. Both picks need a default-constructible T,
// since they reset the output before testing for an empty list.
class ZembaListExtensions {
public:
    template <class T>
    static bool TryGetRandom(const std::vector<T>& list, T& element) {
        element = T{};
        if (list.empty()) return false;
        element = list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
        return true;
    }

    template <class T>
    static bool TryPopRandom(std::vector<T>& list, T& element) {
        element = T{};
        if (list.empty()) return false;
        auto i = static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())));
        element = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }

    // Swaps each position with itself or a later one, so a list of zero or one element makes no
    // draw.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = 0; i + 1 < static_cast<int>(list.size()); ++i) {
            int j = Random::Range(i, static_cast<int>(list.size()));
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }
};

}  // namespace zemba
