// Heap-allocation counting for the binaries that prove a hot path allocates nothing. Linking
// CountingAllocator.cpp replaces the global operator new and delete, which is why such tests live in
// binaries of their own and not in zemba_tests.
#pragma once

#include <type_traits>

namespace zemba::test {

// Heap blocks taken from operator new while `f` runs (on any thread).
long CountAllocations(void (*f)(void*), void* context);

template <class F>
long CountAllocations(F&& f) {
    using Fn = std::remove_reference_t<F>;
    return CountAllocations([](void* c) { (*static_cast<Fn*>(c))(); }, static_cast<void*>(&f));
}

}  // namespace zemba::test
