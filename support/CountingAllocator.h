// Heap-allocation counting for the tests and benchmarks that show a hot path allocates nothing.
// Linking the zemba_counting_allocator library replaces the global operator new and delete of the whole
// executable (every form counts, then allocates as the standard one does), which is why such tests live
// in binaries of their own. Blocks that oneTBB's task pool or Bullet take through their own allocators
// do not pass through operator new and are not seen here.
#pragma once

#include <cstdint>

namespace zemba {

class CountingAllocator {
public:
    // Blocks taken from operator new so far, by every thread.
    static std::uint64_t Allocations();
    // Blocks taken while `f` runs (on any thread).
    template <class F>
    static std::uint64_t During(F&& f) {
        const std::uint64_t before = Allocations();
        f();
        return Allocations() - before;
    }
};

}  // namespace zemba
