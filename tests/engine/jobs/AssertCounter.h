// Counts assertion failures instead of aborting, for tests that provoke programmer errors on
// purpose; failures may come from worker threads. Restores the default handler when it goes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/Assert.h"

namespace zemba::test {

class AssertCounter {
public:
    AssertCounter() {
        SetAssertHandler([this](const char*, const char* message, const char*, int) {
            std::lock_guard lock(mutex);
            lastMessage = message;
            failures.fetch_add(1, std::memory_order_relaxed);
        });
    }
    ~AssertCounter() { SetAssertHandler({}); }
    AssertCounter(const AssertCounter&) = delete;
    AssertCounter& operator=(const AssertCounter&) = delete;

    int Count() const { return failures.load(std::memory_order_relaxed); }
    std::string LastMessage() {
        std::lock_guard lock(mutex);
        return lastMessage;
    }

private:
    std::atomic<int> failures{0};
    std::mutex mutex;
    std::string lastMessage;
};

}  // namespace zemba::test
