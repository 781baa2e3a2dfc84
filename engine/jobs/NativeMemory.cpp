/*
 * Provides the raw memory behind the native containers and turns their misuse into engine
 * assertions. Each report formats its message and passes it to AssertFailed. If that returns, the
 * containers fall back, for example by clamping a length or dropping an element.
 */
#include "engine/jobs/NativeMemory.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Assert.h"

namespace zemba::detail {

void* AllocateNative(std::size_t bytes, std::size_t alignment, bool clear) {
    // A zero-length container therefore holds a null pointer yet counts as created, because its
    // state field records that, not the pointer.
    if (bytes == 0) return nullptr;
    void* memory = ::operator new(bytes, std::align_val_t(alignment));
    if (clear) std::memset(memory, 0, bytes);
    return memory;
}

void FreeNative(void* memory, std::size_t alignment) {
    // The alignment must be the one passed to AllocateNative, since aligned new and delete have to
    // match.
    if (memory != nullptr) ::operator delete(memory, std::align_val_t(alignment));
}

// The messages are formatted on the stack: these run on worker threads, inside jobs.
void ReportIndexOutOfRange(const char* container, int index, int length) {
    char message[128];
    // Negative constructor lengths arrive here too: NativeArray(-5) gives "NativeArray length
    // index -5 is outside [0, 0)".
    std::snprintf(message, sizeof message, "%s index %d is outside [0, %d)", container, index, length);
    AssertFailed("index < length", message, __FILE__, __LINE__);
}

void ReportNotCreated(const char* container, const char* action) {
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s on a container that is not created or already released",
                  container, action);
    AssertFailed("IsCreated()", message, __FILE__, __LINE__);
}

void ReportCapacityExceeded(const char* container, int capacity) {
    char message[128];
    std::snprintf(message, sizeof message, "%s is full (capacity %d); the element was dropped", container,
                  capacity);
    AssertFailed("Length() < Capacity()", message, __FILE__, __LINE__);
}

void ReportEmpty(const char* container, const char* action) {
    char message[128];
    std::snprintf(message, sizeof message, "%s: %s on an empty list", container, action);
    AssertFailed("Length() > 0", message, __FILE__, __LINE__);
}

void ReportUndisposed(const char* container, int length) {
    char message[160];
    // The count is NativeArray's length but NativeList's capacity.
    std::snprintf(message, sizeof message,
                  "%s of %d elements destroyed without Dispose(); complete its jobs and release it explicitly",
                  container, length);
    AssertFailed("!IsCreated()", message, __FILE__, __LINE__);
}

}  // namespace zemba::detail
