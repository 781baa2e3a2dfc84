/*
 * Reports failed assertions through one replaceable global handler, or logs and aborts when none
 * is set.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace zemba {
namespace {
std::mutex g_mutex;
AssertHandler g_handler;
}  // namespace

void SetAssertHandler(AssertHandler handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

void AssertFailed(const char* expr, const char* message, const char* file, int line) {
    // The handler is copied under the lock but called outside it, so it may itself call
    // SetAssertHandler without deadlocking.
    AssertHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) {
        handler(expr, message, file, line);
        return;
    }
    Debug::LogError(std::string("assertion failed: ") + message + " (" + expr + ") at " + file + ":" +
                    std::to_string(line));
    std::abort();
}

}  // namespace zemba
