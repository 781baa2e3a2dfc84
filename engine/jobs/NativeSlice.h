// NativeSlice<T>: a non-owning, copyable window onto native memory. Jobs hold slices (never the owning
// NativeArray or NativeList), so a job struct stays a plain value that the scheduler can copy. A
// NativeSlice<const T> is the read-only form handed to jobs that only read and to event handlers.
//
// Every index is checked: out of range asserts, and if the assert handler returns, the access lands
// on a per-thread scratch element instead of foreign memory. Hot loops that have checked their range
// once may go through data().
#pragma once

#include <concepts>
#include <span>
#include <type_traits>

#include "engine/jobs/NativeMemory.h"

namespace zemba {

template <class T>
class NativeSlice {
public:
    NativeSlice() = default;
    NativeSlice(T* first, int count) : items(first), length(count) {}

    // A writable slice reads as a read-only one wherever one is expected.
    template <class U>
        requires std::same_as<const U, T>
    NativeSlice(NativeSlice<U> other) : items(other.data()), length(other.Length()) {}

    int Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    T* data() const { return items; }
    T* begin() const { return items; }
    T* end() const { return items + length; }
    std::span<T> AsSpan() const { return std::span<T>(items, static_cast<std::size_t>(length)); }

    T& operator[](int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(length)) [[unlikely]]
            return detail::OutOfRange<T>("NativeSlice", index, length);
        return items[index];
    }

    // The part [start, start + count); a bad range asserts and yields an empty slice.
    NativeSlice Slice(int start, int count) const {
        if (start < 0 || count < 0 || start > length - count) [[unlikely]] {
            detail::ReportIndexOutOfRange("NativeSlice::Slice", start < 0 ? start : start + count, length);
            return {};
        }
        return NativeSlice(items + start, count);
    }

private:
    T* items = nullptr;
    int length = 0;
};

}  // namespace zemba
