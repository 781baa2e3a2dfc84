// NativeArray<T>: a fixed-length block of plain values (positions, alive flags, vertex buffers) that
// lives outside any object and that worker jobs read and write through slices.
//
// Decisions:
// - Every allocation is persistent: created once, released explicitly with Dispose(), exactly once.
//   A second Dispose(), any use after it, and destroying a created array without it all assert: an
//   array dropped by scope is exactly how a buffer gets freed under a job still using it.
// - Contents are zero-filled unless UninitializedMemory is asked for (the caller then writes every
//   element before reading it).
// - Elements are trivially copyable (the memory is copied and cleared as bytes); lengths are int,
//   like every index in the game's data.
// - Nothing tracks which jobs hold slices of the array: complete them before Dispose().
#pragma once

#include <cstdint>
#include <utility>

#include "engine/jobs/NativeMemory.h"
#include "engine/jobs/NativeSlice.h"

namespace zemba {

enum class NativeArrayOptions : std::uint8_t { ClearMemory, UninitializedMemory };

template <class T>
class NativeArray {
    static_assert(detail::IS_NATIVE_ELEMENT<T>, "native containers hold trivially copyable values only");
    static constexpr std::size_t ALIGNMENT = alignof(T) > 16 ? alignof(T) : 16;

public:
    NativeArray() = default;
    explicit NativeArray(int length, NativeArrayOptions options = NativeArrayOptions::ClearMemory) {
        if (length < 0) {
            detail::ReportIndexOutOfRange("NativeArray length", length, 0);
            length = 0;
        }
        items = static_cast<T*>(detail::AllocateNative(sizeof(T) * static_cast<std::size_t>(length), ALIGNMENT,
                                                       options == NativeArrayOptions::ClearMemory));
        count = length;
        state = State::Created;
    }

    NativeArray(NativeArray&& other) noexcept { Take(other); }
    NativeArray& operator=(NativeArray&& other) noexcept {
        if (this != &other) {
            DropUndisposed();
            Take(other);
        }
        return *this;
    }
    NativeArray(const NativeArray&) = delete;
    NativeArray& operator=(const NativeArray&) = delete;
    ~NativeArray() { DropUndisposed(); }

    bool IsCreated() const { return state == State::Created; }
    int Length() const { return count; }
    T* data() { return items; }
    const T* data() const { return items; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    T& operator[](int index) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(count)) [[unlikely]]
            return detail::OutOfRange<T>(Name(), index, count);
        return items[index];
    }
    const T& operator[](int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(count)) [[unlikely]]
            return detail::OutOfRange<const T>(Name(), index, count);
        return items[index];
    }

    // The views jobs hold. Taken from an array that is not created, they assert and come back empty.
    NativeSlice<T> AsSlice() {
        if (!IsCreated()) [[unlikely]] detail::ReportNotCreated("NativeArray", "AsSlice()");
        return NativeSlice<T>(items, count);
    }
    NativeSlice<const T> AsReadOnly() const {
        if (!IsCreated()) [[unlikely]] detail::ReportNotCreated("NativeArray", "AsReadOnly()");
        return NativeSlice<const T>(items, count);
    }

    void Dispose() {
        if (!IsCreated()) {
            detail::ReportNotCreated("NativeArray", "Dispose()");
            return;
        }
        detail::FreeNative(items, ALIGNMENT);
        items = nullptr;
        count = 0;
        state = State::Disposed;
    }

private:
    enum class State : std::uint8_t { NotCreated, Created, Disposed };

    // After Dispose the length is 0, so every index fails; the name says why.
    const char* Name() const { return state == State::Disposed ? "NativeArray (released)" : "NativeArray"; }

    void Take(NativeArray& other) {
        items = std::exchange(other.items, nullptr);
        count = std::exchange(other.count, 0);
        state = std::exchange(other.state, State::NotCreated);
    }
    void DropUndisposed() {
        if (!IsCreated()) return;
        detail::ReportUndisposed("NativeArray", count);
        detail::FreeNative(items, ALIGNMENT);
        items = nullptr;
        count = 0;
        state = State::Disposed;
    }

    T* items = nullptr;
    int count = 0;
    State state = State::NotCreated;
};

}  // namespace zemba
