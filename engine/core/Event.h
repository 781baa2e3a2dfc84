// Multicast events: handlers are called synchronously in the order they were added. A handler may add
// or remove handlers (itself or others) while the event is being raised: a removed handler is not
// called again, a handler added during a raise is first called by the next raise. A handler added
// twice is called twice and removed one occurrence at a time (the most recently added first).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zemba {

// Identifies one added handler. Member-function handlers are also removable by (object, method).
using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    ListenerId Add(Handler handler) { return Push(std::move(handler), nullptr, {}); }

    template <class C>
    ListenerId Add(C* object, void (C::*method)(Args...)) {
        return Push([object, method](Args... a) { (object->*method)(a...); }, object, Key(method));
    }

    bool Remove(ListenerId id) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if ((*it)->id == id && (*it)->alive) return Kill(**it);
        return false;
    }

    template <class C>
    bool Remove(C* object, void (C::*method)(Args...)) {
        auto key = Key(method);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if ((*it)->alive && (*it)->object == object && (*it)->method == key) return Kill(**it);
        return false;
    }

    void Clear() {
        for (auto& e : entries) e->alive = false;
        liveCount = 0;
        if (raiseDepth == 0) entries.clear();
    }

    bool HasListeners() const { return liveCount > 0; }
    std::size_t ListenerCount() const { return liveCount; }

    void Invoke(Args... args) {
        if (liveCount == 0) return;
        const std::size_t count = entries.size();  // handlers added during this raise wait for the next
        ++raiseDepth;
        for (std::size_t i = 0; i < count; ++i) {
            // Entries live on the heap, so a handler that adds handlers (and grows the list) or removes
            // itself keeps running safely; nothing is copied or allocated per raise.
            Entry& e = *entries[i];
            if (e.alive) e.handler(args...);
        }
        if (--raiseDepth == 0 && deadCount > 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    using MethodKey = std::vector<unsigned char>;
    template <class M>
    static MethodKey Key(M method) {
        MethodKey k(sizeof(M));
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    struct Entry {
        ListenerId id;
        Handler handler;
        const void* object;
        MethodKey method;
        bool alive;
    };

    ListenerId Push(Handler h, const void* object, MethodKey method) {
        ListenerId id = ++nextId;
        entries.push_back(std::make_unique<Entry>(Entry{id, std::move(h), object, std::move(method), true}));
        ++liveCount;
        return id;
    }

    bool Kill(Entry& e) {
        e.alive = false;
        --liveCount;
        ++deadCount;
        if (raiseDepth == 0) Compact();
        return true;
    }

    void Compact() {
        std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
        deadCount = 0;
    }

    std::vector<std::unique_ptr<Entry>> entries;
    std::size_t liveCount = 0;
    std::size_t deadCount = 0;
    int raiseDepth = 0;
    ListenerId nextId = 0;
};

}  // namespace zemba
