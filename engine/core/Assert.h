// Programmer errors: an assert with a message, on in every build (the game's invariants are cheap to
// check and a silent overrun of a voxel buffer is far worse than the test). Bad data is never an
// assert: it gets a log line and the documented fallback where it enters.
#pragma once

#include <functional>

namespace zemba {

// Called with the failed condition's text, file and line. The default writes an error to the engine
// log and aborts. Tests install their own handler to observe a failure without dying; a handler that
// returns lets the caller carry on (the caller must then still be memory-safe).
using AssertHandler = std::function<void(const char* expr, const char* message, const char* file, int line)>;

void SetAssertHandler(AssertHandler handler);  // empty = the default
void AssertFailed(const char* expr, const char* message, const char* file, int line);

}  // namespace zemba

#define ZEMBA_ASSERT(cond, message)                                                \
    do {                                                                           \
        if (!(cond)) ::zemba::AssertFailed(#cond, (message), __FILE__, __LINE__); \
    } while (false)
