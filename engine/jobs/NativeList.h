// NativeList<T>: a list whose capacity is fixed at creation and never reallocated, so jobs may hold
// views of it while it fills. Filter jobs append through ParallelWriter; a dependent job reads the
// result through DeferredJobArray without knowing its length at scheduling time.
//
// Decisions:
// - Lifetime as NativeArray: persistent, Dispose() exactly once, asserts on double release, on use
//   after release and on destruction without Dispose().
// - An append past capacity (main thread or parallel writer) asserts and drops the element: the
//   length never exceeds the capacity and nothing is written past it, even when the handler returns.
// - ParallelWriter::Add is lock-free (a compare-and-swap on the length) and claims a slot before
//   writing it; the output order of concurrent writers is undefined.
// - DeferredJobArray reads the list's length on each call. Because a dependent job starts only
//   after the jobs it depends on have finished, and nothing else may write the list while a job
//   reads it, that is the length the list had when the job started.
// - AsReadOnly() is a snapshot of the current elements: for event handlers, after completion.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/jobs/NativeMemory.h"
#include "engine/jobs/NativeSlice.h"

namespace zemba {

class Jobs;

namespace detail {
// Lives on the heap so that the views stay valid when the owning list is moved.
struct NativeListHeader {
    std::atomic<int> length{0};
    int capacity = 0;
};
// What a writer points at when it has no list: capacity 0, so every Add is refused before a write.
inline NativeListHeader& EmptyListHeader() {
    static NativeListHeader empty;
    return empty;
}
}  // namespace detail

template <class T>
class NativeList {
    static_assert(detail::IS_NATIVE_ELEMENT<T>, "native containers hold trivially copyable values only");
    static constexpr std::size_t ALIGNMENT = alignof(T) > 16 ? alignof(T) : 16;

public:
    // Appends from many job threads at once.
    class ParallelWriter {
    public:
        ParallelWriter() = default;
        // False (after the assert) when the list is full; the element is dropped.
        bool Add(const T& value) const {
            int slot = header->length.load(std::memory_order_relaxed);
            do {
                if (slot >= header->capacity) [[unlikely]] {
                    detail::ReportCapacityExceeded("NativeList::ParallelWriter", header->capacity);
                    return false;
                }
            } while (!header->length.compare_exchange_weak(slot, slot + 1, std::memory_order_relaxed));
            items[slot] = value;
            return true;
        }

    private:
        friend class NativeList;
        ParallelWriter(T* first, detail::NativeListHeader* h) : items(first), header(h) {}
        T* items = nullptr;
        detail::NativeListHeader* header = &detail::EmptyListHeader();
    };

    // Read-only view whose length is the list's length when the reading job runs.
    class DeferredJobArray {
    public:
        DeferredJobArray() = default;
        int Length() const { return header ? header->length.load(std::memory_order_relaxed) : 0; }
        const T& operator[](int index) const {
            const int length = Length();
            if (static_cast<unsigned>(index) >= static_cast<unsigned>(length)) [[unlikely]]
                return detail::OutOfRange<const T>("NativeList::DeferredJobArray", index, length);
            return items[index];
        }
        NativeSlice<const T> AsReadOnly() const { return NativeSlice<const T>(items, Length()); }

    private:
        friend class NativeList;
        DeferredJobArray(const T* first, const detail::NativeListHeader* h) : items(first), header(h) {}
        const T* items = nullptr;
        const detail::NativeListHeader* header = nullptr;
    };

    using ReadOnly = NativeSlice<const T>;

    NativeList() = default;
    explicit NativeList(int capacity) {
        if (capacity < 0) {
            detail::ReportIndexOutOfRange("NativeList capacity", capacity, 0);
            capacity = 0;
        }
        header = new detail::NativeListHeader;
        header->capacity = capacity;
        items = static_cast<T*>(detail::AllocateNative(sizeof(T) * static_cast<std::size_t>(capacity), ALIGNMENT,
                                                       /*clear=*/false));
        state = State::Created;
    }

    NativeList(NativeList&& other) noexcept { Take(other); }
    NativeList& operator=(NativeList&& other) noexcept {
        if (this != &other) {
            DropUndisposed();
            Take(other);
        }
        return *this;
    }
    NativeList(const NativeList&) = delete;
    NativeList& operator=(const NativeList&) = delete;
    ~NativeList() { DropUndisposed(); }

    bool IsCreated() const { return state == State::Created; }
    int Length() const { return header ? header->length.load(std::memory_order_relaxed) : 0; }
    int Capacity() const { return header ? header->capacity : 0; }
    bool IsEmpty() const { return Length() == 0; }
    T* data() { return items; }
    const T* data() const { return items; }

    void Clear() {
        if (!Check("Clear()")) return;
        header->length.store(0, std::memory_order_relaxed);
    }

    // False (after the assert) when the list is full; the element is dropped.
    bool Add(const T& value) {
        if (!Check("Add()")) return false;
        const int length = Length();
        if (length >= header->capacity) [[unlikely]] {
            detail::ReportCapacityExceeded("NativeList", header->capacity);
            return false;
        }
        items[length] = value;
        header->length.store(length + 1, std::memory_order_relaxed);
        return true;
    }

    T& operator[](int index) {
        const int length = Length();
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(length)) [[unlikely]]
            return detail::OutOfRange<T>(Name(), index, length);
        return items[index];
    }
    const T& operator[](int index) const {
        const int length = Length();
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(length)) [[unlikely]]
            return detail::OutOfRange<const T>(Name(), index, length);
        return items[index];
    }

    T& Last() {
        const int length = Length();
        if (length == 0) [[unlikely]] {
            detail::ReportEmpty(Name(), "Last()");
            return detail::ScratchElement<T>();
        }
        return items[length - 1];
    }

    void RemoveLast() {
        const int length = Length();
        if (length == 0) [[unlikely]] {
            detail::ReportEmpty(Name(), "RemoveLast()");
            return;
        }
        header->length.store(length - 1, std::memory_order_relaxed);
    }

    // Moves the last element into the gap: O(1), order not kept.
    void RemoveAtSwapBack(int index) {
        const int length = Length();
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(length)) [[unlikely]] {
            detail::ReportIndexOutOfRange(Name(), index, length);
            return;
        }
        items[index] = items[length - 1];
        header->length.store(length - 1, std::memory_order_relaxed);
    }

    ReadOnly AsReadOnly() const {
        if (!IsCreated()) [[unlikely]] detail::ReportNotCreated("NativeList", "AsReadOnly()");
        return ReadOnly(items, Length());
    }
    ParallelWriter AsParallelWriter() {
        if (!Check("AsParallelWriter()")) return ParallelWriter();
        return ParallelWriter(items, header);
    }
    DeferredJobArray AsDeferredJobArray() const {
        if (!IsCreated()) [[unlikely]] detail::ReportNotCreated("NativeList", "AsDeferredJobArray()");
        return DeferredJobArray(items, header);
    }

    void Dispose() {
        if (!Check("Dispose()")) return;
        Release();
        state = State::Disposed;
    }

private:
    friend class Jobs;
    // The length the deferred-length parallel-for reads when its job starts.
    const std::atomic<int>* LengthSource() const { return header ? &header->length : nullptr; }

    enum class State : std::uint8_t { NotCreated, Created, Disposed };

    const char* Name() const { return state == State::Disposed ? "NativeList (released)" : "NativeList"; }
    bool Check(const char* action) const {
        if (IsCreated()) [[likely]]
            return true;
        detail::ReportNotCreated("NativeList", action);
        return false;
    }
    void Release() {
        detail::FreeNative(items, ALIGNMENT);
        delete header;
        items = nullptr;
        header = nullptr;
    }
    void Take(NativeList& other) {
        items = std::exchange(other.items, nullptr);
        header = std::exchange(other.header, nullptr);
        state = std::exchange(other.state, State::NotCreated);
    }
    void DropUndisposed() {
        if (!IsCreated()) return;
        detail::ReportUndisposed("NativeList", Capacity());
        Release();
        state = State::Disposed;
    }

    T* items = nullptr;
    detail::NativeListHeader* header = nullptr;
    State state = State::NotCreated;
};

}  // namespace zemba
