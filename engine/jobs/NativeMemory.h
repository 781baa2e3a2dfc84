// Allocation and the cold failure paths shared by the native containers. The checks sit on every
// index, so the fast path stays inline and everything that reports lives out of line in NativeMemory.cpp.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace zemba::detail {

void* AllocateNative(std::size_t bytes, std::size_t alignment, bool clear);
void FreeNative(void* memory, std::size_t alignment);

[[gnu::cold]] void ReportIndexOutOfRange(const char* container, int index, int length);
[[gnu::cold]] void ReportNotCreated(const char* container, const char* action);
[[gnu::cold]] void ReportCapacityExceeded(const char* container, int capacity);
[[gnu::cold]] void ReportEmpty(const char* container, const char* action);
[[gnu::cold]] void ReportUndisposed(const char* container, int length);

// Where a failed access lands when the assert handler returns: one element per thread and type, so a
// test that provokes the failure stays memory-safe and a worker never touches another's scratch.
template <class T>
T& ScratchElement() {
    using Plain = std::remove_const_t<T>;
    alignas(Plain) thread_local unsigned char bytes[sizeof(Plain)] = {};
    return *std::launder(reinterpret_cast<Plain*>(bytes));
}

template <class T>
[[gnu::cold, gnu::noinline]] T& OutOfRange(const char* container, int index, int length) {
    ReportIndexOutOfRange(container, index, length);
    return ScratchElement<T>();
}

template <class T>
inline constexpr bool IS_NATIVE_ELEMENT = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

}  // namespace zemba::detail
