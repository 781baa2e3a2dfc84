// In-place sort for jobs (the carve job re-sorts every voxel index by distance to the hit).
//
// Decisions: std::sort, so the sort is unstable; equal keys come out in an order that depends on the
// previous contents of the range, and is the same for the same contents on every run. The comparer
// is either a value with `int Compare(const T& a, const T& b) const` returning <0, 0 or >0, or a
// callable `bool(a, b)` meaning "a before b". Either must be a strict weak ordering (a comparer that
// is not, for example a distance that may be NaN, can make std::sort read outside the range).
#pragma once

#include <algorithm>
#include <concepts>
#include <span>

#include "engine/jobs/NativeSlice.h"

namespace zemba {

template <class Comparer, class T>
concept ThreeWayComparer = requires(const Comparer& comparer, const T& a, const T& b) {
    { comparer.Compare(a, b) } -> std::convertible_to<int>;
};

template <class T, class Comparer>
void SortInPlace(std::span<T> items, const Comparer& comparer) {
    if constexpr (ThreeWayComparer<Comparer, T>) {
        std::sort(items.begin(), items.end(),
                  [&comparer](const T& a, const T& b) { return comparer.Compare(a, b) < 0; });
    } else {
        std::sort(items.begin(), items.end(), comparer);
    }
}

template <class T, class Comparer>
void SortInPlace(NativeSlice<T> items, const Comparer& comparer) {
    SortInPlace(items.AsSpan(), comparer);
}

}  // namespace zemba
