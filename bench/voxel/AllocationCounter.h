// Counts every operator new of the benchmark process, so a benchmark can show that its hot path
// allocates nothing: read AllocationCount() before and after the timed loop. (Allocations made by
// oneTBB's own task pool do not go through operator new and are not seen here.)
#pragma once

#include <cstdint>

namespace zemba::bench {

std::uint64_t AllocationCount();

}  // namespace zemba::bench
